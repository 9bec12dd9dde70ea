// The page of a check (ListaVerifica --html), in headless Chromium driven by
// playwright-core, opened from a file with no network:
//   node verifica.test.mjs SCREENSHOT.png RESULT.json PAGE.html [NO-TRACE.html [SUMMARY.html]]
// RESULT.json is the check's result the page was made from. Each wrong
// function has its section, its line as ListaVerifica prints it, the two
// pictures and its trace, whose first step is the call of that function in
// the learner's file; every inline style and script, in the page and in the
// traces inside it, is one its policy names by its hash; axe-core finds
// nothing at 1280 and 390 px. NO-TRACE.html, made where the tracer cannot
// run, says why there is no trace and keeps the rest. SUMMARY.html is the
// summary of a teacher's run (--class): each row links a page that is
// there, the policy holds, axe-core finds nothing at 1280 and 390 px.
// What it needs to start, and how it skips without it, is in avvio.mjs.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';

import { avviaChromium } from './avvio.mjs';

const [schermata, fileEsito, pagina, senzaTraccia, riepilogo] = process.argv.slice(2);
if (!schermata || !fileEsito || !pagina) {
  console.error('usage: node verifica.test.mjs SCREENSHOT.png RESULT.json PAGE.html [NO-TRACE.html [SUMMARY.html]]');
  process.exit(2);
}
const esito = JSON.parse(readFileSync(fileEsito, 'utf8'));
const sbagliate = esito.funzioni.filter((f) => f.esito === 'sbagliata');
assert.ok(sbagliate.length > 0, 'the result has a wrong function to show');

const { browser, axe } = await avviaChromium();
const sorgenteAxe = readFileSync(axe, 'utf8');
try {
  await provaPagina();
  if (senzaTraccia) {
    await provaSenzaTraccia();
  }
  if (riepilogo) {
    await provaRiepilogo();
  }
} finally {
  await browser.close();
}

async function apri(file, larghezza) {
  const contesto = await browser.newContext({ viewport: { width: larghezza, height: 900 } });
  const page = await contesto.newPage();
  const errori = [];
  page.on('pageerror', (e) => errori.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errori.push(m.text()); });
  await page.route(/^(?!file:|data:|blob:|about:)/, (route) => {
    errori.push(`the page fetched ${route.request().url()}`);
    return route.abort();
  });
  await page.goto(pathToFileURL(file).href);
  return { page, errori };
}

// The hashes of a document's inline styles and scripts, as its policy must
// name them.
function hashDi(html) {
  const hash = [];
  for (const [, genere, testo] of html.matchAll(/<(style|script)>([\s\S]*?)<\/\1>/g)) {
    hash.push([genere, createHash('sha256').update(testo, 'utf8').digest('base64')]);
  }
  return hash;
}

async function provaPagina() {
  const { page, errori } = await apri(pagina, 1280);
  const html = readFileSync(pagina, 'utf8');

  // The policy: no 'unsafe-inline', and every inline style and script of
  // the page, of its pictures and of each trace inside it, by its hash.
  const politica = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
  assert.doesNotMatch(politica, /unsafe-inline/);
  assert.match(politica, /default-src 'none'/);
  const nomina = (genere, hash) => {
    const direttiva = politica.split(';').map((d) => d.trim()).find((d) => d.startsWith(`${genere}-src`));
    return direttiva !== undefined && direttiva.split(/\s+/).includes(`'sha256-${hash}'`);
  };
  const documenti = [html];
  for (const cornice of await page.locator('iframe').all()) {
    documenti.push(await cornice.getAttribute('srcdoc'));
  }
  for (const documento of documenti) {
    for (const [genere, hash] of hashDi(documento)) {
      assert.ok(nomina(genere, hash), `the policy names the ${genere} sha256-${hash}`);
    }
  }

  // Each wrong function: its line, its reason, its pictures, its trace.
  for (const f of sbagliate) {
    const sezione = page.locator(`#funzione-${f.nome}`);
    assert.ok(await sezione.isVisible(), `${f.nome} has its section`);
    const riga = await sezione.locator('.verdetto').textContent();
    assert.ok(riga.startsWith(`${f.file}:${f.riga}: ${f.nome} is wrong: ${f.nome}(lista`), `${f.nome}: ${riga}`);
    assert.equal(await sezione.locator('.motivo').textContent(), f.controesempio.motivo);
    const disegni = await sezione.locator('.confronto svg').count();
    // A crash: the nodes as they were when it crashed, when the check has them.
    assert.equal(disegni, f.controesempio.ottenuto || f.controesempio.crash ? 2 : 1, `${f.nome}: the lists drawn`);
    if (f.controesempio.crash) {
      assert.ok(await sezione.locator('.ottenuto.crash .avviso.crash').isVisible(), `${f.nome}: the crash marked`);
    }
    const valori = await sezione.locator('.atteso svg g.nodo').evaluateAll((g) => g.map((x) => Number(x.dataset.valore)));
    assert.deepEqual(valori, f.controesempio.atteso.lista, `${f.nome}: the expected list drawn`);
    if (f.controesempio.ottenuto) {
      const ottenuti = await sezione.locator('.ottenuto svg g.nodo').evaluateAll((g) => g.map((x) => Number(x.dataset.valore)));
      assert.deepEqual(ottenuti, f.controesempio.ottenuto.lista, `${f.nome}: the obtained list drawn`);
    }
    // Reached from the verdicts' table.
    const collegamento = page.locator(`#tabella a[href="#traccia-${f.nome}"]`);
    assert.equal(await collegamento.count(), 1, `${f.nome}: the table links its trace`);
    // From the keyboard: a click right after one in a trace's frame may
    // land while the page is still scrolling.
    await collegamento.focus();
    await page.keyboard.press('Enter');
    await page.waitForURL((url) => url.hash === `#traccia-${f.nome}`, { timeout: 5000 });

    // Where gdb may not trace, the page says so in place of the trace.
    const senza = sezione.locator('.nessuna-traccia');
    if (await senza.count() > 0) {
      const motivo = await senza.textContent();
      assert.match(motivo, /^No trace: gdb/, `${f.nome}: a trace, or gdb's reason for none`);
      console.log(`${f.nome}: ${motivo}`);
      continue;
    }
    // The trace opens where the function went wrong (the result's "dove"),
    // and starts at the learner's function, on its first line.
    const cornice = page.frameLocator(`#traccia-${f.nome} iframe`);
    const conta = cornice.locator('#conta').filter({ hasText: /^step \d+ of \d+$/ });
    await conta.waitFor({ timeout: 10000 });
    const aperto = Number(/^step (\d+)/.exec(await conta.textContent())[1]);
    assert.equal(aperto > 0, Boolean(f.dove && f.dove.passo > 0), `${f.nome}: the trace opens where it went wrong`);
    if (aperto > 0) {
      await cornice.locator('#primo').click();
    }
    await cornice.locator('#conta').filter({ hasText: /^step 0 of \d+$/ }).waitFor({ timeout: 5000 });
    const dati = JSON.parse(await cornice.locator('#dati').textContent());
    const [file, primaRiga] = dati.posti[0];
    assert.equal(dati.sorgenti[file].file, f.file, `${f.nome}: the trace starts in the learner's file`);
    assert.equal(primaRiga, f.riga, `${f.nome}: the trace starts at the function's line`);
    const frame = await (await page.locator(`#traccia-${f.nome} iframe`).elementHandle()).contentFrame();
    // By depth: the function innermost and current, called from the case's main.
    const cornici = await frame.locator('#disegno g.cornice').evaluateAll((g) => g
      .map((x) => [Number(x.dataset.livello), x.dataset.funzione, x.classList.contains('corrente')])
      .sort((a, b) => a[0] - b[0]));
    assert.deepEqual(cornici, [[0, f.nome, true], [1, 'main', false]], `${f.nome}: called from the case's main`);
    assert.equal(await frame.locator('#righe-file li[aria-current="step"]').count(), 1);
    // It moves.
    await frame.locator('#avanti').click();
    await cornice.locator('#conta').filter({ hasText: /^step 1 of / }).waitFor({ timeout: 5000 });
  }

  // axe-core, at 1280 and 390 px, in the page and in the traces inside it.
  for (const larghezza of [1280, 390]) {
    const { page: scheda, errori: erroriScheda } = await apri(pagina, larghezza);
    await scheda.waitForLoadState('load');
    for (const frame of scheda.frames()) {
      await frame.locator('body').waitFor();
      await frame.evaluate(sorgenteAxe);
    }
    const risultato = await scheda.evaluate(() => window.axe.run(document));
    assert.deepEqual(risultato.violations.map((x) => `${x.id}: ${x.nodes.map((n) => n.target).join(' ')}`), [],
      `axe-core at ${larghezza} px`);
    // Nothing wider than the screen but what scrolls in its own box.
    const larga = await scheda.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(larga <= larghezza, `the page is ${larga} px wide at ${larghezza} px`);
    if (larghezza === 1280) {
      await scheda.screenshot({ path: schermata, fullPage: true });
    }
    // Each wrong verdict's Verdict and Why lie within the screen, unscrolled.
    const fuori = await scheda.evaluate((l) => [...document.querySelectorAll(
      'table.verdetti tr.sbagliata td[data-nome="Verdict"], table.verdetti tr.sbagliata td.perche')]
      .filter((c) => c.getBoundingClientRect().right > l || c.getBoundingClientRect().width < 40)
      .map((c) => c.dataset.nome), larghezza);
    assert.deepEqual(fuori, [], `verdict cells out of view at ${larghezza} px`);
    assert.deepEqual(erroriScheda, []);
  }
  assert.deepEqual(errori, []);
  console.log(`${pagina}: ${sbagliate.length} wrong functions, their traces, the policy and axe-core`);
}

async function provaSenzaTraccia() {
  const { page, errori } = await apri(senzaTraccia, 1280);
  for (const f of sbagliate) {
    const traccia = page.locator(`#traccia-${f.nome}`);
    assert.equal(await traccia.locator('iframe').count(), 0);
    assert.match(await traccia.locator('.nessuna-traccia').textContent(), /^No trace: .*gdb/);
    assert.ok(await page.locator(`#funzione-${f.nome} .verdetto`).isVisible());
    assert.ok(await page.locator(`#funzione-${f.nome} .atteso svg`).isVisible());
  }
  await page.evaluate(sorgenteAxe);
  const risultato = await page.evaluate(() => window.axe.run(document));
  assert.deepEqual(risultato.violations.map((x) => x.id), [], 'axe-core on the page without traces');
  assert.deepEqual(errori, []);
  console.log(`${senzaTraccia}: no trace, said why, the rest kept`);
}

async function provaRiepilogo() {
  const html = readFileSync(riepilogo, 'utf8');
  for (const larghezza of [1280, 390]) {
    const { page, errori } = await apri(riepilogo, larghezza);
    const politica = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
    assert.doesNotMatch(politica, /unsafe-inline/);
    for (const [genere, hash] of hashDi(html)) {
      assert.ok(politica.includes(`'sha256-${hash}'`), `the summary's policy names the ${genere} sha256-${hash}`);
    }
    assert.equal(await page.locator('script').count(), 0, 'the summary runs no script');
    // Each submission's row links its page, which is there.
    const righe = page.locator('#tabella tbody tr');
    assert.ok(await righe.count() >= 3, 'a row for each submission');
    for (const a of await page.locator('#tabella tbody th a').all()) {
      const href = await a.getAttribute('href');
      readFileSync(new URL(href, pathToFileURL(riepilogo)));
    }
    assert.ok(await page.locator('#tabella td.non-compila', { hasText: 'does not compile' }).count() >= 1,
      'a submission that does not compile says so');
    assert.ok(await page.locator('#tabella td.sbagliata a[href*="#funzione-"]').count() >= 1,
      'a wrong function links its section');
    await page.evaluate(sorgenteAxe);
    const risultato = await page.evaluate(() => window.axe.run(document));
    assert.deepEqual(risultato.violations.map((x) => `${x.id}: ${x.nodes.map((n) => n.target).join(' ')}`), [],
      `axe-core on the summary at ${larghezza} px`);
    const larga = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(larga <= larghezza, `the summary is ${larga} px wide at ${larghezza} px`);
    assert.deepEqual(errori, []);
  }
  console.log(`${riepilogo}: the rows, their links, the policy and axe-core`);
}
