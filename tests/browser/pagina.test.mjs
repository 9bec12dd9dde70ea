// The page that ListaShell --html writes, in headless Chromium driven by
// playwright-core, opened from a file with no network:
//   node pagina.test.mjs PAGE.html SCREENSHOT.png [STEP]
// PAGE.html is the page of prova.lista. The screenshot is taken at STEP
// (default 4). Exits 77 (skipped) when playwright-core or Chromium is
// missing, unless LISTA_BROWSER_OBBLIGATORIO=1 asks for the test to fail
// instead. Chromium is LISTA_CHROMIUM, else chromium or chromium-browser on
// the PATH.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';

const [pagina, schermata, passoSchermata = '4'] = process.argv.slice(2);
if (!pagina || !schermata) {
  console.error('usage: node pagina.test.mjs PAGE.html SCREENSHOT.png [STEP]');
  process.exit(2);
}

function salta(motivo) {
  if (process.env.LISTA_BROWSER_OBBLIGATORIO === '1') {
    console.error(`browser test cannot run: ${motivo}`);
    process.exit(1);
  }
  console.log(`skipped: ${motivo}`);
  process.exit(77);
}

function trovaChromium() {
  if (process.env.LISTA_CHROMIUM) {
    return process.env.LISTA_CHROMIUM;
  }
  for (const cartella of (process.env.PATH || '').split(delimiter)) {
    for (const nome of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(cartella, nome), constants.X_OK);
        return join(cartella, nome);
      } catch {
        // not here
      }
    }
  }
  return null;
}

let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  salta('playwright-core is not installed (run npm ci in tests/browser)');
}
const eseguibile = trovaChromium();
if (!eseguibile) {
  salta('Chromium was not found (Debian: apt-get install chromium, or set LISTA_CHROMIUM)');
}

const browser = await chromium.launch({ executablePath: eseguibile, headless: true });
try {
  const contesto = await browser.newContext({
    viewport: { width: 1400, height: 900 },
    reducedMotion: 'reduce',
  });
  const page = await contesto.newPage();
  const indirizzo = pathToFileURL(pagina).href;
  const problemi = [];
  page.on('pageerror', (errore) => problemi.push(`script error: ${errore.message}`));
  page.on('console', (messaggio) => {
    if (messaggio.type() === 'error') {
      problemi.push(`console error: ${messaggio.text()}`);
    }
  });
  page.on('dialog', async (finestra) => {
    problemi.push(`a dialog opened: ${finestra.message()}`);
    await finestra.dismiss();
  });
  page.on('request', (richiesta) => {
    if (richiesta.url() !== indirizzo) {
      problemi.push(`request: ${richiesta.url()}`);
    }
  });

  await page.goto(indirizzo);

  const conta = page.locator('#conta');
  const nodi = page.locator('#disegno svg g.nodo');
  // The step shown, its node count, and the script line marked current.
  async function controlla(passo, quanti, riga) {
    await assert.doesNotReject(
      conta.filter({ hasText: new RegExp(`^step ${passo} of 8$`) }).waitFor({ timeout: 5000 }),
      `expected "step ${passo} of 8", the page shows "${await conta.textContent()}"`);
    assert.equal(await nodi.count(), quanti, `nodes drawn at step ${passo}`);
    assert.equal(await page.locator('#disegno svg .testa').count(), 1);
    if (riga !== undefined) {
      assert.equal((await page.locator('#righe li.corrente').textContent()).trim(), riga);
    }
  }

  // Nodes drawn at steps 0 to 8 of prova.lista.
  await controlla(0, 0);
  await page.keyboard.press('ArrowRight');
  await controlla(1, 1, 'InsTesta 1');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await controlla(3, 3, 'InsCoda 3           # 2 1 3');
  await page.getByRole('button', { name: 'Next', exact: true }).click();
  await controlla(4, 4, 'InsPos 9 1          # 2 9 1 3');
  assert.deepEqual(await page.locator('#disegno svg g.nodo').evaluateAll(
    (gs) => gs.map((g) => g.dataset.valore)), ['2', '9', '1', '3']);
  assert.equal(await page.locator('#disegno svg g.nodo.nuovo').getAttribute('data-valore'), '9');
  assert.equal(await page.locator('#disegno svg .collegamento.ricollegato').count(), 2);
  assert.equal(await page.locator('#comando').textContent(), 'line 8: InsPos 9 1');
  assert.equal(await page.locator('#riga-lista').textContent(), '2\t9\t1\t3\t');
  await page.keyboard.press('End');
  await controlla(8, 1, 'InsTesta 7');
  assert.equal(await page.locator('#disegno svg g.perso').count(), 3);
  await page.keyboard.press('ArrowLeft');
  await controlla(7, 0);
  await page.keyboard.press('Home');
  await controlla(0, 0);
  await page.getByRole('button', { name: 'Last', exact: true }).click();
  await controlla(8, 1);
  await page.getByRole('button', { name: 'Back', exact: true }).click();
  await controlla(7, 0);
  await page.getByRole('button', { name: 'First', exact: true }).click();
  await controlla(0, 0);
  await page.locator('#cursore').fill('6');
  await controlla(6, 3, 'ribaltaIterativo    # 3 9 2, the same nodes');
  assert.equal(await page.locator('#disegno svg .collegamento:not(.ricollegato)').count(), 0);

  // The error that stopped the script, on its line.
  const errore = page.locator('#errore');
  assert.ok(await errore.isVisible());
  assert.match(await errore.textContent(), /line 14, column 11: error: extra argument/);
  assert.match(await page.locator('#righe li.errata').textContent(), /^EstrTesta x/);

  // The comments that look like markup are text, and nothing ran.
  const righe = await page.locator('#righe li').allTextContents();
  assert.ok(righe.includes('# <img src=x onerror=alert(1)>'), 'the img comment is shown as text');
  assert.ok(righe.includes('# </script><script>alert(2)</script>'));
  assert.equal(await page.locator('img').count(), 0);
  assert.equal(await page.locator('script').count(), 2);

  // Nothing moves when reduced motion is asked for.
  assert.equal(await page.locator('#righe li').first().evaluate(
    (li) => getComputedStyle(li).transitionDuration), '0s');

  await page.locator('#cursore').fill(passoSchermata);
  await page.screenshot({ path: schermata, fullPage: true });
  assert.deepEqual(problemi, []);
  console.log(`the page works; screenshot of step ${passoSchermata} in ${schermata}`);
} finally {
  await browser.close();
}
