// The page of a real trace moves as a debugger does, in headless Chromium
// driven by playwright-core:
//   node movimenti.test.mjs LISTATRACCIA WORKDIR RIBALTA.cpp DIECI.cpp SCRIPT.lista
// It traces RIBALTA.cpp (esempi/ribalta_ricorsivo.cpp), DIECI.cpp (the same
// on 10 nodes) and SCRIPT.lista (a ListaShell script, whose lines call the
// library) with ListaTraccia into WORKDIR, then checks, against the
// JSON trace and the steps the page holds: step over and step out, forwards
// and backwards, by button and by key; a line clicked and the step it
// reaches, a script's line too; the keys after a click in the source; the
// library's checkbox and the counts; each step's sentence and the summary; the layout at 1280 and
// 390 px wide; and axe-core on every page at both widths. It skips (77), or
// fails under LISTA_BROWSER_OBBLIGATORIO=1, where it cannot run (avvio.mjs),
// and where gdb may not trace.
import { mkdirSync, readFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { join, basename, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { inflateSync } from 'node:zlib';
import assert from 'node:assert/strict';

import { avviaChromium, salta } from './avvio.mjs';

const [listaTraccia, lavoro, ribalta, dieci, copione] = process.argv.slice(2).map((a) => resolve(a));
if (process.argv.length !== 7) {
  console.error('usage: node movimenti.test.mjs LISTATRACCIA WORKDIR RIBALTA.cpp DIECI.cpp SCRIPT.lista');
  process.exit(2);
}

// Traces programma into WORKDIR: the page and the JSON trace, read back.
function traccia(programma) {
  const nome = basename(programma).replace(/\.(cpp|lista)$/, '');
  const tmp = join(lavoro, 'tmp');
  mkdirSync(tmp, { recursive: true });
  const json = join(lavoro, `${nome}.jsonl`);
  const html = join(lavoro, `${nome}.html`);
  const esito = spawnSync(listaTraccia, ['--json', json, '--html', html, programma],
    { cwd: lavoro, env: { ...process.env, TMPDIR: tmp }, encoding: 'utf8', timeout: 120000 });
  if (esito.status !== 0) {
    if (/gdb|ptrace/i.test(esito.stderr)) {
      salta(`ListaTraccia cannot trace here: ${esito.stderr.trim()}`);
    }
    throw new Error(`ListaTraccia ${programma} exited ${esito.status}: ${esito.stderr}`);
  }
  const righe = readFileSync(json, 'utf8').split('\n').filter((r) => r !== '').map((r) => JSON.parse(r));
  const intestazione = righe[0];
  const file = Object.keys(intestazione.sorgenti);
  const libreria = new Set(intestazione.libreria || file.filter((f) => f !== intestazione.programma));
  const passi = righe.filter((r) => 'passo' in r).map((p) => ({
    file: p.file,
    riga: p.riga,
    funzione: p.funzione,
    contesto: p.contesto ? `${p.contesto.file}:${p.contesto.riga}` : null,
    // The frames traced, those left out counted, the globals not.
    profondita: p.pila.filter((c) => c.funzione !== '::')
      .reduce((n, c) => n + ('omesse' in c ? c.omesse : 1), 0),
    libreria: libreria.has(p.file),
  }));
  // What the page holds of each step, inflated as the page inflates it.
  const testo = readFileSync(html, 'utf8');
  const base64 = testo.match(/<script type="application\/octet-stream" id="passi">([^<]*)<\/script>/)[1];
  const passiPagina = JSON.parse(inflateSync(Buffer.from(base64, 'base64')).toString('utf8'));
  const dati = JSON.parse(testo.match(/<script type="application\/json" id="dati">([\s\S]*?)<\/script>/)[1]);
  return { nome, html, file, passi, passiPagina, dati };
}

const pagine = [traccia(ribalta), traccia(dieci)];
const { browser, axe } = await avviaChromium();
const sorgenteAxe = readFileSync(axe, 'utf8');
const problemi = [];

async function apri(t, larghezza = 1280, altezza = 900) {
  const contesto = await browser.newContext({ viewport: { width: larghezza, height: altezza } });
  const page = await contesto.newPage();
  page.on('pageerror', (e) => problemi.push(`${t.nome}: script error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problemi.push(`${t.nome}: ${m.text()}`); });
  await page.route(/^(?!file:|data:|blob:)/, (route) => {
    problemi.push(`${t.nome}: the page fetched ${route.request().url()}`);
    return route.abort();
  });
  await page.goto(pathToFileURL(t.html).href);
  await page.locator('#conta').filter({ hasText: /^step 0 of \d+$/ }).waitFor({ timeout: 10000 });
  return page;
}

// The step the page shows (its number among all the trace's steps, as its
// picture says), "step K of M", and the live region.
async function stato(page) {
  return page.evaluate(() => ({
    passo: Number(document.querySelector('#disegno svg').dataset.passo),
    conta: document.getElementById('conta').textContent,
    annuncio: document.getElementById('annuncio').textContent,
  }));
}
// Goes to the step numbered passo among all (shown with the current choice).
async function vaiAl(page, passo) {
  await page.evaluate((p) => {
    const cursore = document.getElementById('cursore');
    for (let j = 0; j <= Number(cursore.max); ++j) {
      cursore.value = String(j);
      cursore.dispatchEvent(new Event('input'));
      if (Number(document.querySelector('#disegno svg').dataset.passo) === p) {
        return;
      }
    }
    throw new Error(`step ${p} is not shown`);
  }, passo);
  await page.locator('body').click({ position: { x: 2, y: 2 } });
}
async function mostraLibreria(page, si) {
  const scelta = page.getByRole('checkbox', { name: "Show the library's lines" });
  if ((await scelta.isChecked()) !== si) {
    await scelta.click();
  }
}

// The steps shown, with the library's lines hidden or not.
function mostrati(t, conLibreria) {
  const ultimo = t.passi.length - 1;
  return t.passi.map((p, k) => k).filter((k) => conLibreria || !t.passi[k].libreria || k === ultimo);
}
// The first shown step after (or before) da that prende accepts.
function primo(elenco, da, verso, prende) {
  const ordine = verso > 0 ? elenco.filter((k) => k > da) : elenco.filter((k) => k < da).reverse();
  return ordine.find(prende);
}

try {
  const [r, d] = pagine;
  for (const t of pagine) {
    assert.ok(Array.isArray(t.dati.libreria), `${t.nome}: the page says which files are the library's`);
    assert.equal(t.dati.posti.length, t.passi.length);
    t.passi.forEach((p, k) => {
      assert.equal(t.dati.posti[k][2], p.profondita, `${t.nome}: step ${k}'s depth`);
      assert.equal(t.dati.posti[k][3], p.libreria ? 1 : 0, `${t.nome}: step ${k} in the library`);
    });
  }

  // The steps the cases start from, found in the traces.
  const mainDi = (t) => t.passi.findIndex((p, k) => p.funzione === 'main' && t.passi[k + 1] &&
    t.passi[k + 1].profondita > 1);  // main, about to call
  const profondo = (t) => t.passi.reduce((m, p, k) => (p.profondita > t.passi[m].profondita ? k : m), 0);
  const inRicorsione = (t, livello) => t.passi.findIndex((p) => p.funzione === 'ribaltaRicorsivo' &&
    p.profondita === livello);
  const rigaDi = (t, testo) => t.file.map((f, i) => [i, t.dati.sorgenti[i].righe.findIndex((l) => l.includes(testo)) + 1])
    .find(([, n]) => n > 0);

  // Step over and step out: where the page goes, and what the trace says
  // the step there must be.
  const casi = [
    { nome: 'step over from main, over the calls', t: r, libreria: false, da: mainDi(r), tasto: 'n',
      verso: 1, prende: (p, da) => p.profondita <= da.profondita },
    { nome: 'the button Step over, from main', t: r, libreria: false, da: mainDi(r), pulsante: 'Step over',
      verso: 1, prende: (p, da) => p.profondita <= da.profondita },
    { nome: 'F10 inside the recursion, library shown', t: d, libreria: true, da: inRicorsione(d, 4), tasto: 'F10',
      verso: 1, prende: (p, da) => p.profondita <= da.profondita },
    { nome: 'step out of the deepest call', t: d, libreria: true, da: profondo(d), tasto: 'f',
      verso: 1, prende: (p, da) => p.profondita < da.profondita, funzione: 'ribaltaRicorsivo' },
    { nome: 'Shift+F11 out of the recursion', t: d, libreria: true, da: inRicorsione(d, 5), tasto: 'Shift+F11',
      verso: 1, prende: (p, da) => p.profondita < da.profondita },
    { nome: 'the button Step out, in the recursion', t: r, libreria: true, da: inRicorsione(r, 3),
      pulsante: 'Step out', verso: 1, prende: (p, da) => p.profondita < da.profondita },
    { nome: 'step over backwards (Shift+n)', t: d, libreria: true, da: profondo(d) + 3, tasto: 'Shift+N',
      verso: -1, prende: (p, da) => p.profondita <= da.profondita },
    { nome: 'step out backwards (Shift+f): the call', t: d, libreria: true, da: inRicorsione(d, 6), tasto: 'Shift+F',
      verso: -1, prende: (p, da) => p.profondita < da.profondita, funzione: 'ribaltaRicorsivo' },
    { nome: 'step out backwards to main', t: r, libreria: true, da: inRicorsione(r, 2), tasto: 'Shift+F',
      verso: -1, prende: (p, da) => p.profondita < da.profondita, funzione: 'main' },
    { nome: 'step out of main: nowhere', t: r, libreria: false, da: mainDi(r), tasto: 'f', resta: /outermost frame/ },
  ];
  const aperte = new Map();
  for (const caso of casi) {
    const t = caso.t;
    assert.ok(caso.da >= 0, `${caso.nome}: a step to start from`);
    if (!aperte.has(t)) {
      aperte.set(t, await apri(t));
    }
    const page = aperte.get(t);
    await mostraLibreria(page, caso.libreria);
    await vaiAl(page, caso.da);
    if (caso.pulsante) {
      await page.getByRole('button', { name: caso.pulsante, exact: true }).click();
    } else {
      await page.keyboard.press(caso.tasto);
    }
    const ora = await stato(page);
    if (caso.resta) {
      assert.equal(ora.passo, caso.da, `${caso.nome}: stays`);
      assert.match(ora.annuncio, caso.resta, `${caso.nome}: says why`);
      continue;
    }
    const elenco = mostrati(t, caso.libreria);
    const atteso = primo(elenco, caso.da, caso.verso, (k) => caso.prende(t.passi[k], t.passi[caso.da])) ??
      (caso.verso > 0 ? elenco[elenco.length - 1] : 0);
    assert.equal(ora.passo, atteso, `${caso.nome}: from step ${caso.da}`);
    assert.notEqual(atteso, caso.da);
    if (caso.funzione) {
      assert.equal(t.passi[atteso].funzione, caso.funzione, `${caso.nome}: lands in ${caso.funzione}`);
      assert.equal(await page.locator('#disegno g.cornice.corrente').getAttribute('data-funzione'), caso.funzione);
    }
    // The frames drawn are the stack's (a shallow one drawn whole).
    if (t.passi[atteso].profondita <= 8) {
      assert.equal(await page.locator('#disegno g.cornice').count(), t.passi[atteso].profondita,
        `${caso.nome}: the frames drawn`);
    }
  }

  // A line clicked, or Enter on it: the next step that runs it; with Shift
  // the one before; a line that never runs, or runs only in the hidden
  // library, says so.
  const [fileStampa, rigaStampa] = rigaDi(r, 'stampa(lista);');
  const [fileRitorno, rigaRitorno] = rigaDi(r, 'secondo->succ = primo;');
  const righe = [
    { nome: 'a click on stampa(lista)', libreria: false, da: 0, file: fileStampa, riga: rigaStampa, verso: 1 },
    { nome: 'a click again: its next run', libreria: false, da: 'dopo', file: fileStampa, riga: rigaStampa, verso: 1 },
    { nome: 'Shift and a click: the run before', libreria: false, da: r.passi.length - 1, file: fileStampa,
      riga: rigaStampa, verso: -1, shift: true },
    { nome: 'Enter on a library line, shown', libreria: true, da: 0, file: fileRitorno, riga: rigaRitorno,
      verso: 1, invio: true },
    { nome: 'a library line, hidden', libreria: false, da: 0, file: fileRitorno, riga: rigaRitorno,
      resta: /runs only inside the library/ },
    { nome: 'a comment never runs', libreria: false, da: 0, file: 0, riga: 1, resta: /line 1 never runs/ },
  ];
  const page = aperte.get(r);
  let precedente = 0;
  for (const caso of righe) {
    await mostraLibreria(page, caso.libreria);
    const da = caso.da === 'dopo' ? precedente : caso.da;
    if (caso.da !== 'dopo') {
      await vaiAl(page, da);
    }
    await page.locator('#file button').nth(caso.file).click();
    const voce = page.locator('#righe-file ol').nth(caso.file).locator('li').nth(caso.riga - 1);
    if (caso.invio) {
      await voce.focus();
      await page.keyboard.press('Enter');
    } else {
      await voce.click({ modifiers: caso.shift ? ['Shift'] : [] });
    }
    const ora = await stato(page);
    if (caso.resta) {
      assert.equal(ora.passo, da, `${caso.nome}: stays`);
      assert.match(ora.annuncio, caso.resta, caso.nome);
      continue;
    }
    const nome = r.file[caso.file];
    const atteso = primo(mostrati(r, caso.libreria), da, caso.verso,
      (k) => r.passi[k].file === nome && r.passi[k].riga === caso.riga);
    assert.ok(atteso !== undefined, `${caso.nome}: the line runs`);
    assert.equal(ora.passo, atteso, `${caso.nome}: from step ${da}`);
    assert.equal(await page.locator('#righe-file li[aria-current="step"]').textContent(),
      r.dati.sorgenti[caso.file].righe[caso.riga - 1], `${caso.nome}: the line is the one about to run`);
    precedente = atteso;
  }

  // A script's line runs where the call its command makes starts (the
  // steps of the call carry the line as their context), or, with the
  // library's lines hidden, where the shell is back on it after the call.
  const sc = traccia(copione);
  const scheda = await apri(sc);
  // A script has no code of its own to step through: its lines are
  // commands, so its page opens with the library's lines shown.
  assert.equal(sc.dati.mostraLibreria, true, "a script's trace: mostraLibreria");
  assert.ok(await scheda.getByRole('checkbox', { name: "Show the library's lines" }).isChecked(),
    "a script's trace opens with the library's lines shown");
  const fileScript = sc.file.findIndex((f) => f.endsWith('.lista'));
  const rigaScript = sc.dati.sorgenti[fileScript].righe.findIndex((l) => l.trim() === 'ribaltaIterativo') + 1;
  const chiave = `${sc.file[fileScript]}:${rigaScript}`;
  const corre = (k) => (sc.passi[k].file === sc.file[fileScript] && sc.passi[k].riga === rigaScript) ||
    (sc.passi[k].contesto === chiave && (k === 0 || sc.passi[k - 1].contesto !== chiave));
  for (const conLibreria of [true, false]) {
    const elenco = mostrati(sc, conLibreria);
    await mostraLibreria(scheda, conLibreria);
    await vaiAl(scheda, elenco[0]);
    await scheda.locator('#file button').nth(fileScript).click();
    await scheda.locator('#righe-file ol').nth(fileScript).locator('li').nth(rigaScript - 1).click();
    const atteso = primo(elenco, elenco[0], 1, corre);
    const ora = await stato(scheda);
    assert.equal(ora.passo, atteso, `the script's line ${rigaScript}, library ${conLibreria ? 'shown' : 'hidden'}`);
    assert.equal(sc.passi[atteso].libreria, conLibreria, 'in the library when it is shown');
    const segni = await scheda.locator('#righe-file ol').nth(fileScript).locator('li').nth(rigaScript - 1)
      .evaluate((li) => li.className);
    assert.match(segni, conLibreria ? /contesto/ : /corrente/, `the script's line is marked: ${segni}`);
  }
  await scheda.context().close();

  // The keys after a click anywhere: in the source panel (on a line, then
  // on its padding), on the picture, on the output.
  await mostraLibreria(page, false);
  for (const dove of ['#righe-file ol:not([hidden]) li:nth-child(3)', '#sorgente h2', '#disegno', '#uscita']) {
    await vaiAl(page, 0);
    const prima = await stato(page);
    await page.locator(dove).first().click();
    const cliccato = await stato(page);
    await page.keyboard.press('ArrowRight');
    const dopo = await stato(page);
    const elenco = mostrati(r, false);
    assert.equal(dopo.passo, elenco[elenco.indexOf(cliccato.passo) + 1], `→ after a click on ${dove}`);
    await page.keyboard.press('ArrowLeft');
    assert.equal((await stato(page)).passo, cliccato.passo, `← after a click on ${dove}`);
    assert.ok(prima.passo === 0);
  }
  // The keys are the slider's own on the slider.
  await page.locator('#cursore').focus();
  await page.keyboard.press('End');
  assert.equal((await stato(page)).passo, r.passi.length - 1);

  // The library's checkbox: unchecked at first, the counts are those of the
  // learner's steps; checked, of every step; Next then runs the library.
  for (const t of pagine) {
    const p = aperte.get(t) || await apri(t);
    aperte.set(t, p);
    await p.reload();
    await p.locator('#conta').filter({ hasText: /^step 0 of \d+$/ }).waitFor({ timeout: 10000 });
    const scelta = p.getByRole('checkbox', { name: "Show the library's lines" });
    assert.equal(await scelta.isChecked(), t.dati.mostraLibreria === true, `${t.nome}: the checkbox at first`);
    assert.equal(t.dati.mostraLibreria, false, `${t.nome}: a learner's program opens on its own lines`);
    await mostraLibreria(p, false);
    const nascosti = mostrati(t, false);
    assert.ok(nascosti.length < t.passi.length, `${t.nome}: some steps are the library's`);
    assert.match((await stato(p)).conta, new RegExp(`^step \\d+ of ${nascosti.length - 1}$`));
    for (let j = 0; j < Math.min(nascosti.length, 40); ++j) {
      const ora = await stato(p);
      assert.equal(ora.passo, nascosti[j], `${t.nome}: Next shows the learner's step ${j}`);
      assert.equal(ora.conta, `step ${j} of ${nascosti.length - 1}`);
      // The sentence: what the whole call did, after a call into the library.
      const html = t.passiPagina[nascosti[j]].piegata ?? t.passiPagina[nascosti[j]].frase;
      const frase = await p.locator('#frase-passo .frase').textContent();
      const testo = await p.evaluate((h) => {
        const modello = document.createElement('template');
        modello.innerHTML = h;
        return modello.content.textContent;
      }, html);
      assert.equal(frase, testo, `${t.nome}: step ${nascosti[j]}'s sentence`);
      assert.ok(ora.annuncio.includes(testo.replace(/\s+/g, ' ').trim()), `${t.nome}: the live region says it`);
      await p.keyboard.press('ArrowRight');
    }
    await mostraLibreria(p, true);
    assert.match((await stato(p)).conta, new RegExp(`^step \\d+ of ${t.passi.length - 1}$`));
    await p.keyboard.press('End');
    const fine = await stato(p);
    assert.equal(fine.passo, t.passi.length - 1);
    if (typeof t.dati.riepilogo === 'string') {
      assert.ok(await p.locator('#frase-passo .riepilogo').isVisible(), `${t.nome}: the summary at the end`);
    }
  }

  // The 10 nodes at the deepest step, 1280 × 900, the library shown: the
  // running frame and every node in view with the controls, at the top of
  // the page; labels at least 11 px; the arrows of the frames not running
  // faint; every source line whole.
  const largo = aperte.get(d);
  await largo.setViewportSize({ width: 1280, height: 900 });
  await mostraLibreria(largo, true);
  await vaiAl(largo, profondo(d));
  await largo.evaluate(() => window.scrollTo(0, 0));
  const misure = await largo.evaluate(() => {
    const dentro = (b, c) => b.left >= c.left - 0.5 && b.right <= c.right + 0.5 && b.top >= c.top - 0.5 &&
      b.bottom <= c.bottom + 0.5;
    const vista = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
    const riquadro = document.getElementById('disegno').getBoundingClientRect();
    const svg = document.querySelector('#disegno svg');
    const scala = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
    const visibile = (e) => dentro(e.getBoundingClientRect(), vista) && dentro(e.getBoundingClientRect(), riquadro);
    const colore = (c) => (c.match(/\d+(\.\d+)?/g) || []).slice(0, 3).map(Number);
    const chiaro = (c) => { const [x, y, z] = colore(c); return Math.min(x, y, z) >= 150; };
    return {
      controlli: [...document.querySelectorAll('nav button')].every((b) => dentro(b.getBoundingClientRect(), vista)),
      corrente: visibile(document.querySelector('#disegno g.cornice.corrente')),
      nodi: [...svg.querySelectorAll('g.nodo')].map(visibile),
      etichette: Math.min(...[...svg.querySelectorAll('g.nodo text.etichetta, g.nodo text.indice')]
        .map((e) => parseFloat(getComputedStyle(e).fontSize) * scala)),
      deboli: [...svg.querySelectorAll('g.puntatore:not(.corrente):not(.cambiato) path, g.riferimento:not(.corrente) path')].map((p) => {
        const stile = getComputedStyle(p);
        let opacita = 1;
        for (let e = p; e && e !== svg; e = e.parentElement) {
          opacita *= Number(getComputedStyle(e).opacity);
        }
        // Fainter than the running frame's, yet at 3:1 against the white
        // background: the colour blended at its opacity.
        const a = opacita * Number(stile.strokeOpacity);
        const lineare = (v) => { const x = (a * v + (1 - a) * 255) / 255; return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4; };
        const [r, g, b] = colore(stile.stroke).map(lineare);
        const contrasto = 1.05 / (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05);
        return (a < 1 || chiaro(stile.stroke)) && contrasto >= 3;
      }),
      righeIntere: [...document.querySelectorAll('#righe-file li')].every((li) => li.scrollWidth <= li.clientWidth + 1),
      sorgenteIntera: document.getElementById('righe-file').scrollWidth <= document.getElementById('righe-file').clientWidth,
      larghezza: svg.getBoundingClientRect().width,
      propria: Number(svg.getAttribute('width')),
    };
  });
  assert.ok(misure.controlli, 'the controls are in view');
  assert.ok(misure.corrente, 'the running frame is in view');
  assert.ok(misure.nodi.length >= 10 && misure.nodi.every(Boolean), `every node in view: ${misure.nodi}`);
  assert.ok(misure.etichette >= 11, `node labels are ${misure.etichette} px`);
  assert.ok(misure.deboli.length > 0 && misure.deboli.every(Boolean), 'the frames not running have faint arrows');
  assert.ok(misure.righeIntere && misure.sorgenteIntera, 'every source line is whole');
  assert.ok(misure.larghezza >= misure.propria - 0.5, `the picture is ${misure.larghezza} px, for ${misure.propria}`);

  // 390 px: the controls, the sentence, the line about to run with its
  // neighbours, the picture (which scrolls and takes focus), the source.
  const stretta = await apri(r, 390, 844);
  await vaiAl(stretta, mostrati(r, false)[3]);
  const ordine = await stretta.evaluate(() => ['nav', '#frase-passo .frase', '#vicine li[aria-current="step"]',
    '#disegno', '#sorgente'].map((s) => {
    const e = document.querySelector(s);
    const b = e ? e.getBoundingClientRect() : null;
    return b && b.height > 0 ? b.top : null;
  }));
  assert.ok(ordine.every((y, i) => y !== null && (i === 0 || y > ordine[i - 1])), `the order at 390 px: ${ordine}`);
  assert.equal(await stretta.locator('#vicine li[aria-current="step"]').textContent(),
    await stretta.locator('#righe-file li[aria-current="step"]').textContent());
  assert.equal(await stretta.locator('#disegno').getAttribute('tabindex'), '0');
  assert.ok(await stretta.evaluate(() => document.documentElement.scrollWidth <= 390), 'the page fits 390 px');
  // The picture fits its region, or the region shows that it scrolls: a
  // shaded edge and the line that says so.
  const scorre = await stretta.evaluate(() => {
    const d = document.getElementById('disegno');
    const riga = document.getElementById('scorri');
    return { oltre: d.scrollWidth > d.clientWidth + 1, segnata: d.classList.contains('scorre'),
      detta: !riga.hidden && riga.getBoundingClientRect().height > 0,
      ombra: getComputedStyle(d).boxShadow !== 'none' };
  });
  assert.ok(!scorre.oltre || (scorre.segnata && scorre.detta && scorre.ombra), `at 390 px the picture scrolls unseen: ${JSON.stringify(scorre)}`);
  assert.ok(scorre.oltre, 'the picture is wider than 390 px, and so shows that it scrolls');
  assert.ok(await stretta.evaluate(() => [...document.querySelectorAll('#righe-file li, #vicine li')]
    .every((li) => li.scrollWidth <= li.clientWidth + 1)), 'every source line is whole at 390 px');
  await stretta.context().close();

  // axe-core on both pages at both widths, at the first, a middle and the
  // last step shown.
  for (const t of pagine) {
    for (const [larghezza, altezza] of [[1280, 900], [390, 844]]) {
      const p = await apri(t, larghezza, altezza);
      const ultimo = mostrati(t, t.dati.mostraLibreria === true).length - 1;
      for (const j of [0, Math.floor(ultimo / 2), ultimo]) {
        await p.locator('#cursore').fill(String(j));
        await p.locator('#conta').filter({ hasText: `step ${j} of ${ultimo}` }).waitFor({ timeout: 5000 });
        await p.evaluate(sorgenteAxe);
        const esito = await p.evaluate(() => window.axe.run(document));
        assert.deepEqual(esito.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), [],
          `axe-core at step ${j} of ${t.nome}, ${larghezza} px wide`);
      }
      await p.context().close();
    }
  }
  assert.deepEqual(problemi, []);
  console.log(`${casi.length} moves, ${righe.length} line clicks, the checkbox, layout and axe-core on ` +
    `${pagine.map((t) => t.nome).join(' and ')}`);
} finally {
  await browser.close();
}
