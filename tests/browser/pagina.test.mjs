// The page that ListaShell --html writes, in headless Chromium driven by
// playwright-core, opened from a file with no network:
//   node pagina.test.mjs PAGE.html SCREENSHOT.png DEMO.html LONG.html [STEP]
// PAGE.html is the page of prova.lista, DEMO.html that of the demo script,
// LONG.html that of a long script of every kind of step. axe-core checks
// each at its first, a middle and its last step. The screenshot is taken at
// STEP (default 4) of PAGE.html. What it needs to start, and how it skips
// without it, is in avvio.mjs.
import { readFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';

import { avviaChromium } from './avvio.mjs';

const [pagina, schermata, dimostrazione, lunga, passoSchermata = '4'] = process.argv.slice(2);
if (!pagina || !schermata || !dimostrazione || !lunga) {
  console.error('usage: node pagina.test.mjs PAGE.html SCREENSHOT.png DEMO.html LONG.html [STEP]');
  process.exit(2);
}

const { browser, axe } = await avviaChromium();
const sorgenteAxe = readFileSync(axe, 'utf8');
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
  // The step shown, its node count, and the script line marked as the
  // command that just ran (the picture shows the list after it).
  async function controlla(passo, quanti, riga) {
    await assert.doesNotReject(
      conta.filter({ hasText: new RegExp(`^step ${passo} of 8$`) }).waitFor({ timeout: 5000 }),
      `expected "step ${passo} of 8", the page shows "${await conta.textContent()}"`);
    assert.equal(await nodi.count(), quanti, `nodes drawn at step ${passo}`);
    assert.equal(await page.locator('#disegno svg .testa').count(), 1);
    if (riga !== undefined) {
      assert.equal((await page.locator('#righe li.eseguita').textContent()).trim(), riga);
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
  // The command about to run is marked as the trace's page marks the line
  // about to run: yellow, framed, aria-current; the one that just ran grey.
  const marcate = await page.evaluate(() => [...document.querySelectorAll('#righe li')]
    .map((li, i) => [i + 1, li.className.replace('commento', '').trim(), li.getAttribute('aria-current')])
    .filter(([, classe]) => classe !== ''));
  assert.deepEqual(marcate, [[8, 'eseguita', null], [10, 'corrente', 'step'], [14, 'errata', null]]);
  const [segnoCorrente, segnoEseguita] = await page.evaluate(() => ['corrente', 'eseguita'].map((c) => {
    const stile = getComputedStyle(document.querySelector(`#righe li.${c}`));
    return [stile.backgroundColor, stile.outlineStyle, stile.boxShadow];
  }));
  assert.deepEqual(segnoCorrente.slice(0, 2), ['rgb(255, 241, 184)', 'solid']);
  assert.equal(segnoEseguita[0], 'rgb(236, 239, 241)');
  assert.match(segnoEseguita[2], /inset/);
  assert.equal(await page.locator('#spiegazione .legenda-righe li').count(), 2);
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
  assert.equal(await page.locator('script').count(), 4);

  // Nothing moves when reduced motion is asked for.
  assert.equal(await page.locator('#righe li').first().evaluate(
    (li) => getComputedStyle(li).transitionDuration), '0s');

  // Focus stays on a control that works after First and Last: a disabled
  // button cannot keep it.
  await page.getByRole('button', { name: 'Last', exact: true }).click();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'indietro');
  await page.keyboard.press('Enter');
  await controlla(7, 0);
  await page.getByRole('button', { name: 'First', exact: true }).click();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'avanti');
  await page.keyboard.press('Enter');
  await controlla(1, 1);
  const contorno = await page.locator('#avanti').evaluate((b) => getComputedStyle(b).outlineStyle);
  assert.notEqual(contorno, 'none', 'the focused button shows the page\'s own focus style');
  // The live region says what the step did, not only its number.
  assert.match(await page.locator('#annuncio').textContent(), /^step 1 of 8\. line 5: InsTesta 1\./);
  // The Script panel scrolls from the keyboard, and the arrows still step
  // after a click in it or on the picture.
  assert.equal(await page.locator('#copione').getAttribute('tabindex'), '0');
  for (const dove of ['#copione', '#disegno']) {
    await page.locator('#cursore').fill('2');
    await controlla(2, 2);
    await page.locator(dove).click();
    await page.keyboard.press('ArrowRight');
    await controlla(3, 3);
    await page.keyboard.press('ArrowLeft');
    await controlla(2, 2);
  }
  await page.locator('#cursore').fill(passoSchermata);
  await page.screenshot({ path: schermata, fullPage: true });
  await contesto.close();

  // Without JavaScript the page says what it needs; the legend is there
  // with every mark, open, in either case.
  const senzaScript = await browser.newContext({ javaScriptEnabled: false });
  const spenta = await senzaScript.newPage();
  await spenta.goto(indirizzo);
  assert.match(await spenta.locator('noscript').textContent(), /needs JavaScript/);
  assert.ok(await spenta.locator('#spiegazione .legenda').isVisible());
  assert.equal(await spenta.locator('#spiegazione .legenda li svg').count(), 11);
  await senzaScript.close();

  // The policy allows exactly the page's own inline scripts and styles, by
  // hashes of their bytes, and no 'unsafe-inline'.
  for (const file of [pagina, dimostrazione, lunga]) {
    const html = readFileSync(file, 'utf8');
    const politica = html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)[1];
    assert.doesNotMatch(politica, /unsafe/);
    const hash = (testo) => `'sha256-${createHash('sha256').update(testo, 'utf8').digest('base64')}'`;
    const script = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => hash(m[1]));
    const stili = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => hash(m[1]));
    assert.equal(script.length, 2);
    assert.equal(politica, `default-src 'none'; style-src ${stili.join(' ')}; script-src ${script.join(' ')}`);
  }

  // axe-core finds nothing at the first, a middle and the last step of the
  // demo and of a long script, and the pictures keep a readable size on a
  // narrow screen.
  for (const [file, larghezza] of [[dimostrazione, 1280], [lunga, 1280], [lunga, 390]]) {
    const stretto = await browser.newContext({ viewport: { width: larghezza, height: 844 } });
    const scheda = await stretto.newPage();
    scheda.on('pageerror', (e) => problemi.push(`script error in ${file}: ${e.message}`));
    scheda.on('console', (m) => {
      if (m.type() === 'error') {
        problemi.push(`console error in ${file}: ${m.text()}`);
      }
    });
    await scheda.goto(pathToFileURL(file).href);
    await scheda.locator('#conta').filter({ hasText: /^step 0 of \d+$/ }).waitFor({ timeout: 10000 });
    const ultimo = Number((await scheda.locator('#conta').textContent()).split(' of ')[1]);
    for (const passo of [0, Math.floor(ultimo / 2), ultimo]) {
      await scheda.locator('#cursore').fill(String(passo));
      await scheda.locator('#conta').filter({ hasText: `step ${passo} of ${ultimo}` }).waitFor();
      await scheda.evaluate(sorgenteAxe);
      const esito = await scheda.evaluate(() => window.axe.run(document));
      assert.deepEqual(esito.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`),
        [], `axe-core at step ${passo} of ${file}, ${larghezza} px wide`);
    }
    if (larghezza < 500) {
      // The picture is drawn at its own size and scrolls sideways.
      const misura = await scheda.locator('#disegno').evaluate((d) => {
        const svg = d.querySelector('svg');
        const testo = svg.querySelector('text.numero');
        return {
          disegnato: svg.getBoundingClientRect().width,
          proprio: Number(svg.getAttribute('width')),
          testo: testo.getBoundingClientRect().height,
          scorre: d.scrollWidth > d.clientWidth,
          pagina: document.documentElement.scrollWidth,
        };
      });
      assert.ok(misura.disegnato >= misura.proprio,
        `the picture is drawn ${misura.disegnato} px wide, for its own ${misura.proprio}`);
      assert.ok(misura.testo >= 12, `a value is ${misura.testo} px high`);
      assert.ok(misura.scorre, 'the picture scrolls sideways');
      assert.ok(misura.pagina <= larghezza, `the page is ${misura.pagina} px wide`);
    } else if (file === lunga) {
      // At a step that did nothing, the page shows the shell's note.
      const nota = await scheda.evaluate(() => {
        const cursore = document.getElementById('cursore');
        for (let k = 0; k <= Number(cursore.max); ++k) {
          cursore.value = String(k);
          cursore.dispatchEvent(new Event('input'));
          if (/^line \d+: DelPos 99$/.test(document.getElementById('comando').textContent)) {
            return {
              nota: document.getElementById('nota').textContent,
              invariato: document.querySelector('#disegno svg.invariato') !== null,
              notaSvg: document.querySelector('#disegno svg text.nota').textContent,
              annuncio: document.getElementById('annuncio').textContent,
            };
          }
        }
        return null;
      });
      assert.ok(nota, 'a DelPos past the end is among the steps');
      assert.match(nota.nota, /^DelPos removed nothing: position 99 is past the end/);
      assert.ok(nota.invariato);
      assert.equal(nota.notaSvg, `note: ${nota.nota}`);
      assert.match(nota.annuncio, /Note: DelPos removed nothing/);
    }
    await stretto.close();
  }
  assert.deepEqual(problemi, []);
  console.log(`the page works; screenshot of step ${passoSchermata} in ${schermata}`);
} finally {
  await browser.close();
}
