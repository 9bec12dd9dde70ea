// The page of a trace, in headless Chromium driven by playwright-core, opened
// from a file with no network, checked against the trace it was made from:
//   node traccia.test.mjs SCREENSHOT.png PAGE.html TRACE.jsonl [PAGE.html TRACE.jsonl]...
// The screenshot is of the first page, at a step with a reference.
// What it needs to start, and how it skips without it, is in avvio.mjs.
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';

import { avviaChromium } from './avvio.mjs';

const [schermata, ...coppie] = process.argv.slice(2);
if (!schermata || coppie.length === 0 || coppie.length % 2 !== 0) {
  console.error('usage: node traccia.test.mjs SCREENSHOT.png PAGE.html TRACE.jsonl [PAGE.html TRACE.jsonl]...');
  process.exit(2);
}

const { browser, axe } = await avviaChromium();
try {
  for (let c = 0; c < coppie.length; c += 2) {
    await provaPagina(coppie[c], coppie[c + 1], c === 0 ? schermata : null);
  }
} finally {
  await browser.close();
}

// Checks "Show the library's lines" where the page has steps of the library.
async function mostraTutti(page) {
  await page.locator('#conta').filter({ hasText: /^step 0 of \d+$/ }).waitFor({ timeout: 10000 });
  const scelta = page.locator('#libreria');
  if (await scelta.isVisible() && !(await scelta.isChecked())) {
    await scelta.check();
  }
}

async function provaPagina(pagina, tracciaFile, schermata) {
  // The trace the page was made from: what each step must show.
  const righe = readFileSync(tracciaFile, 'utf8').split('\n').filter((r) => r !== '');
  const intestazione = JSON.parse(righe[0]);
  const passi = righe.slice(1).map((r) => JSON.parse(r)).filter((r) => 'passo' in r);
  // The output so far at each step: what the steps up to it wrote.
  let scritto = '';
  for (const passo of passi) {
    scritto += passo.uscita || '';
    passo.finora = scritto;
    passo.pila = passo.pila.filter((c) => c.funzione !== '::' && !('omesse' in c));
  }
  const fine = JSON.parse(righe[righe.length - 1]);
  const file = Object.keys(intestazione.sorgenti);
  const ultimo = passi.length - 1;
  // Under its own policy first, which allows its script and styles by their
  // hashes only; axe-core goes in later, around the policy.
  const contesto = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await contesto.newPage();
  const errori = [];
  page.on('pageerror', (e) => errori.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errori.push(m.text()); });
  await page.route(/^(?!file:|data:|blob:)/, (route) => {
    errori.push(`the page fetched ${route.request().url()}`);
    return route.abort();
  });
  await page.goto(pathToFileURL(pagina).href);
  const conta = page.locator('#conta');
  // Every step, the library's too, as the trace has them.
  await mostraTutti(page);
  await assert.doesNotReject(conta.filter({ hasText: `step 0 of ${ultimo}` }).waitFor({ timeout: 10000 }));

  // What the page shows at its current step, read back from the DOM.
  async function visto() {
    return page.evaluate(() => {
      const elenchi = [...document.querySelectorAll('#righe-file ol')];
      const mostrato = elenchi.findIndex((ol) => !ol.hidden);
      const correnti = [...document.querySelectorAll('#righe-file li[aria-current="step"]')];
      const ol = mostrato >= 0 ? elenchi[mostrato] : null;
      return {
        conta: document.getElementById('conta').textContent,
        mostrato,
        riga: ol ? [...ol.children].findIndex((li) => li.getAttribute('aria-current') === 'step') + 1 : 0,
        correnti: correnti.length,
        eseguite: document.querySelectorAll('#righe-file li.eseguita').length,
        cornici: [...document.querySelectorAll('#disegno g.cornice')].map((g) =>
          [g.dataset.funzione, g.dataset.livello, g.classList.contains('corrente')]),
        puntatori: document.querySelectorAll('#disegno g.puntatore').length,
        riferimenti: document.querySelectorAll('#disegno g.riferimento').length,
        uscita: document.getElementById('uscita').textContent,
        annuncio: document.getElementById('annuncio').textContent,
        larghezza: document.querySelector('#disegno svg').getBoundingClientRect().width,
        naturale: Number(document.querySelector('#disegno svg').getAttribute('width')),
      };
    });
  }

  async function vai(k) {
    await page.locator('#cursore').fill(String(k));
    await conta.filter({ hasText: `step ${k} of ${ultimo}` }).waitFor({ timeout: 5000 });
  }

  // Each step: the line about to run marked in its own file, the line that
  // just ran marked apart, the frames drawn innermost current, the arrows.
  const riferita = passi.findIndex((p) => p.pila.some((c) => c.variabili.some((v) => v.rif)));
  const prove = [...new Set([0, 1, riferita, Math.floor(ultimo / 2), ultimo])].filter((k) => k >= 0);
  for (const k of prove) {
    await vai(k);
    const v = await visto();
    const passo = passi[k];
    assert.equal(v.mostrato, file.indexOf(passo.file), `step ${k}: the file of its line is shown`);
    assert.equal(v.riga, passo.riga, `step ${k}: the line about to run is marked`);
    assert.equal(v.correnti, 1, `step ${k}: one line marked current`);
    assert.equal(v.eseguite, k === 0 ? 0 : 1, `step ${k}: the line that just ran`);
    assert.deepEqual(v.cornici.sort((a, b) => Number(a[1]) - Number(b[1])),
      passo.pila.map((c, i) => [c.funzione, String(i), i === 0]),
      `step ${k}: the frames, each at its level, the innermost current`);
    const puntatori = passo.pila.flatMap((c) => c.variabili)
      .filter((x) => x.valore !== null && 'punta' in x && !x.rif).length;
    assert.equal(v.puntatori, puntatori, `step ${k}: one arrow a pointer`);
    assert.ok(v.annuncio.startsWith(`step ${k} of ${ultimo}`), `step ${k}: the live region`);
    assert.equal(v.uscita, k === ultimo ? fine.uscita : passo.finora, `step ${k}: the output so far`);
    // Scaled down a little at most, never below a readable size.
    assert.ok(v.larghezza >= v.naturale * 0.74, `step ${k}: the picture is ${v.larghezza}px`);
  }
  if (riferita >= 0) {
    await vai(riferita);
    assert.ok((await visto()).riferimenti > 0, 'a reference is drawn as an arrow');
  }

  // The keys and the buttons.
  await vai(0);
  await page.locator('body').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('ArrowRight');
  assert.equal((await visto()).conta, `step 1 of ${ultimo}`);
  await page.keyboard.press('End');
  assert.equal((await visto()).conta, `step ${ultimo} of ${ultimo}`);
  await page.keyboard.press('ArrowRight');
  assert.equal((await visto()).conta, `step ${ultimo} of ${ultimo}`);
  await page.keyboard.press('Home');
  assert.equal((await visto()).conta, `step 0 of ${ultimo}`);
  await page.locator('#avanti').click();
  assert.equal((await visto()).conta, `step 1 of ${ultimo}`);
  assert.ok(await page.locator('#primo').isEnabled());
  await page.locator('#ultimo').click();
  assert.ok(await page.locator('#avanti').isDisabled());

  // Another file on request; the next step shows its own again.
  const altro = (file.indexOf(passi[ultimo].file) + 1) % file.length;
  await page.locator('#file button').nth(altro).click();
  assert.equal((await visto()).mostrato, altro);
  assert.equal(await page.locator('#file button').nth(altro).getAttribute('aria-pressed'), 'true');

  // The legend: the marks that the trace's pictures use, each drawn,
  // visible without opening anything, and only those; and the program's
  // node types, their members in order.
  const voci = page.locator('#spiegazione .legenda li');
  assert.ok(await voci.count() >= 10, 'the legend lists the marks');
  for (const parole of ['a frame', 'a pointer', 'a reference', 'a linked node']) {
    assert.ok(await voci.filter({ hasText: parole }).first().isVisible(), `the legend shows ${parole}`);
  }
  for (const parole of ['does not point back', 'a local variable (on the stack)', 'a pointer to a cell']) {
    assert.equal(await voci.filter({ hasText: parole }).count(), 0, `no picture has ${parole}`);
  }
  assert.match(await page.locator('#spiegazione .tipi').innerText(), /NodoLista: int valore, NodoLista \* succ \(link\)/);

  // The policy names the page's own script and styles by their hashes, and
  // no 'unsafe-inline' for scripts.
  const politica = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
  assert.match(politica, /script-src 'sha256-[A-Za-z0-9+/=]+'/);
  assert.doesNotMatch(politica, /unsafe-inline/);

  // Accessibility: axe-core at the first, a middle and the last step, in a
  // page opened around its policy.
  const aperta = await (await browser.newContext({ viewport: { width: 1400, height: 900 }, bypassCSP: true })).newPage();
  await aperta.goto(pathToFileURL(pagina).href);
  await mostraTutti(aperta);
  await aperta.locator('#conta').filter({ hasText: `step 0 of ${ultimo}` }).waitFor({ timeout: 10000 });
  await aperta.addScriptTag({ path: axe });
  for (const k of [...new Set([0, riferita, ultimo])].filter((x) => x >= 0)) {
    await aperta.locator('#cursore').fill(String(k));
    await aperta.locator('#conta').filter({ hasText: `step ${k} of ${ultimo}` }).waitFor({ timeout: 5000 });
    const esito = await aperta.evaluate(async () => window.axe.run(document));
    assert.deepEqual(esito.violations.map((x) => `${x.id}: ${x.nodes.map((n) => n.target).join(' ')}`), [],
      `step ${k}: axe-core`);
  }
  // How the run ended: above the steps, and on its line when it has one.
  const banner = await aperta.locator('#fine');
  if (fine.fine !== 'uscito' || fine.stato !== 0) {
    assert.ok(await banner.isVisible(), 'the reason the run ended is shown');
    assert.match(await banner.textContent(), fine.fine === 'segnale' ? new RegExp(fine.segnale) : /stopped/);
  }
  if (fine.file !== null) {
    const voce = aperta.locator('#righe-file ol').nth(file.indexOf(fine.file)).locator('li').nth(fine.riga - 1);
    assert.ok(await voce.evaluate((li) => li.classList.contains('fermata')), 'the last line is marked');
    assert.match(await voce.locator('.motivo').textContent(), fine.fine === 'segnale' ? new RegExp(fine.segnale) : /stopped/);
  }
  if (schermata) {
    await vai(Math.max(riferita, 0));
    await page.screenshot({ path: schermata, fullPage: true });
  }
  assert.deepEqual(errori, []);
  console.log(`${pagina}: ${prove.length} steps checked, keys, files, the end and axe-core`);
}
