// A trace's page of a node type with a value longer than its cell, in
// headless Chromium: the node takes focus, and its whole value is then
// written under the picture, as its title shows it on hover. With
// LISTATRACCIA, it also traces the learner's PROGRAM.cpp (tests/browser/
// non_nodo.cpp) into WORKDIR: a node whose link holds an address that is no
// node, and one whose members are not set, say so on hover and on focus, in
// the words and with the address of a variable that holds the same garbage
// (which takes focus too), and axe-core finds nothing wrong with the node
// focused.
//   node traccia_valori.test.mjs PAGE.html [LISTATRACCIA WORKDIR PROGRAM.cpp]
// What it needs to start, and how it skips without it, is in avvio.mjs; it
// skips too where gdb may not trace.
import { mkdirSync, readFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';

import { avviaChromium, salta } from './avvio.mjs';

const [pagina, listaTraccia, lavoro, programma] = process.argv.slice(2).map((a) => resolve(a));
if (process.argv.length !== 3 && process.argv.length !== 6) {
  console.error('usage: node traccia_valori.test.mjs PAGE.html [LISTATRACCIA WORKDIR PROGRAM.cpp]');
  process.exit(2);
}

// The page of PROGRAM.cpp and its JSON trace's steps.
function traccia() {
  const tmp = join(lavoro, 'tmp');
  mkdirSync(tmp, { recursive: true });
  const json = join(lavoro, 'non_nodo.jsonl');
  const html = join(lavoro, 'non_nodo.html');
  const esito = spawnSync(listaTraccia, ['--json', json, '--html', html, programma],
    { cwd: lavoro, env: { ...process.env, TMPDIR: tmp }, encoding: 'utf8', timeout: 120000 });
  if (esito.status !== 0) {
    if (/gdb|ptrace/i.test(esito.stderr)) {
      salta(`ListaTraccia cannot trace here: ${esito.stderr.trim()}`);
    }
    throw new Error(`ListaTraccia ${programma} exited ${esito.status}: ${esito.stderr}`);
  }
  const passi = readFileSync(json, 'utf8').split('\n').filter((r) => r !== '')
    .map((r) => JSON.parse(r)).filter((r) => 'passo' in r);
  return { html, passi };
}
const reale = listaTraccia ? traccia() : null;

const { browser, axe } = await avviaChromium();
try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  const errori = [];
  page.on('pageerror', (e) => errori.push(e.message));
  await page.goto(pathToFileURL(pagina).href);
  await page.locator('#conta').filter({ hasText: /^step 0 of \d+$/ }).waitFor({ timeout: 10000 });
  const lungo = '"a very long name that goes on and on"';
  let trovato = false;
  for (let k = 0; k < 40 && !trovato; k++) {
    trovato = await page.locator('#disegno g[data-id][tabindex]').count() > 0;
    if (!trovato) {
      await page.locator('#avanti').click();
    }
  }
  assert.ok(trovato, 'a step shows a node whose value is too long for its cell');
  assert.equal(await page.locator('#intero').isVisible(), false);
  await page.locator('#disegno g[data-id][tabindex]').first().focus();
  assert.equal(await page.locator('#intero').textContent(), `nome = ${lungo}`);
  assert.ok(await page.locator('#intero').isVisible(), 'the whole value is shown on focus');
  assert.equal(await page.locator('#disegno g[data-id][tabindex] > title').first().textContent(), `nome = ${lungo}`);
  await page.locator('#avanti').focus();
  assert.equal(await page.locator('#intero').isVisible(), false);

  if (reale) {
    const p = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    p.on('pageerror', (e) => errori.push(e.message));
    await p.goto(pathToFileURL(reale.html).href);
    await p.locator('#conta').filter({ hasText: /^step 0 of \d+$/ }).waitFor({ timeout: 10000 });
    await p.getByRole('checkbox', { name: "Show the library's lines" }).check();
    // The garbage as the JSON has it: the address a holds, and #1's succ.
    const a = reale.passi.flatMap((s) => s.pila.flatMap((c) => c.variabili))
      .find((v) => v.nome === 'a' && v.punta === '?' && v.valore !== null);
    assert.ok(a, 'sporca\'s a holds memory that is no node');
    const succ = reale.passi.flatMap((s) => s.nodi || []).find((n) => n.id === 1).campi
      .find((c) => c.nome === 'succ');
    assert.equal(succ.punta, '?');
    assert.equal(succ.valore, a.valore, 'InsTesta put lista\'s garbage into #1\'s succ');
    const vai = async (passo) => {
      await p.locator('#cursore').fill(String(passo));
      await p.locator('#conta').filter({ hasText: new RegExp(`^step ${passo} of `) }).waitFor({ timeout: 5000 });
    };
    // The variable outside any box, for comparison: its address in its title.
    const passoA = reale.passi.findIndex((s) => s.pila[0].variabili.some((v) => v.nome === 'a' && v.valore === a.valore));
    await vai(passoA);
    const variabile = p.locator('#disegno g.variabile[data-nome="a"]');
    assert.equal(await variabile.locator(':scope > title').textContent(),
      `a holds ${a.valore}, which is no node`);
    const sorgenteAxe = readFileSync(axe, 'utf8');
    const controlla = async (cosa) => {
      await p.evaluate(sorgenteAxe);
      const esito = await p.evaluate(() => window.axe.run(document));
      assert.deepEqual(esito.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), [],
        `axe-core with ${cosa} focused`);
    };
    await variabile.focus();
    assert.equal(await p.locator('#intero').textContent(), `a holds ${a.valore}, which is no node`,
      'the variable\'s garbage on focus');
    await controlla('a');
    await p.locator('#avanti').focus();
    // Each node drawn with a "?" takes focus and says what the "?" is.
    const casi = [
      { id: 1, titolo: `succ holds ${a.valore}, which is no node` },
      { id: 2, titolo: 'valore is not set\nsucc is not set' },
    ];
    for (const caso of casi) {
      const passo = reale.passi.findIndex((s) => (s.nodi || []).some((n) => n.id === caso.id));
      assert.ok(passo > 0, `#${caso.id} is made`);
      await vai(passo);
      const nodo = p.locator(`#disegno g[data-id="${caso.id}"]`);
      assert.equal(await nodo.getAttribute('tabindex'), '0', `#${caso.id} takes focus`);
      assert.equal(await nodo.locator(':scope > title').textContent(), caso.titolo, 'on hover');
      await nodo.focus();
      assert.equal(await p.locator('#intero').textContent(), caso.titolo, 'on focus');
      assert.ok(await p.locator('#intero').isVisible(), `#${caso.id}'s title is shown on focus`);
      await controlla(`#${caso.id}`);
      await p.locator('#avanti').focus();
      assert.equal(await p.locator('#intero').isVisible(), false);
    }
  }
  assert.deepEqual(errori, []);
} finally {
  await browser.close();
}
