// The two pictures of each wrong function on the page of a check
// (ListaVerifica --html), Expected and Obtained, as Chromium shows them:
//   node confronto.test.mjs DIR
// DIR holds the page of the check of each file of the table below, from
// tests/verifica, as NAME.html (verifica_pagina.rimasti writes them). Both
// pictures are drawn from nodes, numbered alike
// (#1 the case's head, #2 the next, the call's new nodes after them): what is
// seen of each, the head, the nodes reached from it, the new, freed, lost and
// unexpected ones, is what the table says, so that a mistake whose values
// look right (values copied, a leak, a dangling head, a cycle, the wrong node
// freed) shows where the pictures differ, and a call whose nodes are right
// draws both alike, node for node at the same place. axe-core finds nothing
// at 1280 and 390 px. What it needs to start is in avvio.mjs.
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { avviaChromium } from './avvio.mjs';

const [cartella] = process.argv.slice(2);
if (!cartella) {
  console.error('usage: node confronto.test.mjs DIR');
  process.exit(2);
}

// What each picture shows: where lista points (and whether it dangles), the
// ids reached from it along the links (a cycle up to the node met again),
// and the ids drawn new, freed, lost and unexpected.
const CASI = [
  {
    file: 'instesta_copia', nome: 'InsTesta', perche: 'values copied into new nodes',
    atteso: { lista: '2', catena: ['2', '1'], nuovi: ['2'] },
    ottenuto: { lista: '2', catena: ['2', '3'], nuovi: ['2', '3'], persi: ['1'], inattesi: ['3'] },
  },
  {
    file: 'delpos_perde', nome: 'DelPos', perche: 'a leak',
    atteso: { lista: 'nullo', liberati: ['1'] },
    ottenuto: { lista: 'nullo', persi: ['1'] },
  },
  {
    file: 'delcoda_penzola', nome: 'DelCoda', perche: 'a dangling head',
    atteso: { lista: 'nullo', liberati: ['1'] },
    ottenuto: { lista: '1', pendente: true, liberati: ['1'] },
  },
  {
    file: 'ribalta_ciclo', nome: 'ribaltaIterativo', perche: 'a cycle',
    atteso: { lista: '2', catena: ['2', '1'] },
    ottenuto: { lista: '2', catena: ['2', '1', '2'] },
  },
  {
    file: 'delpos_dopo', nome: 'DelPos', perche: 'the node the contract frees kept',
    atteso: { lista: 'nullo', liberati: ['1'] },
    ottenuto: { lista: '1', catena: ['1'] },
  },
  {
    file: 'dispari_conta', nome: 'eliminaElemPostoDispari', perche: 'nodes right, a wrong returned value',
    atteso: { lista: '1', catena: ['1'] },
    ottenuto: { lista: '1', catena: ['1'] },
  },
];

const { browser, axe } = await avviaChromium();
const sorgenteAxe = readFileSync(axe, 'utf8');
try {
  for (const caso of CASI) {
    await provaPagina(join(cartella, `${caso.file}.html`), caso);
  }
} finally {
  await browser.close();
}

// What a picture shows, read from what Chromium lays out: only what has a
// box on the screen counts.
function letturaFigura(svg) {
  const visibile = (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden';
  };
  const con = (classe) => [...svg.querySelectorAll(`g.${classe}[data-id]`)].filter(visibile)
    .map((g) => g.dataset.id).sort();
  const testa = [...svg.querySelectorAll('g.puntatore')].find((g) => g.dataset.da === 'lista');
  const succ = new Map([...svg.querySelectorAll('g.collegamento')].filter(visibile)
    .map((g) => [g.dataset.da, g.dataset.a]));
  const catena = [];
  const nodi = new Set(con('nodo'));
  for (let a = testa.dataset.a; nodi.has(a); a = succ.get(a)) {
    catena.push(a);
    if (catena.indexOf(a) !== catena.length - 1) {
      break;
    }
  }
  // Where each node is drawn in its picture, and with what value.
  const alto = svg.getBoundingClientRect();
  const posti = Object.fromEntries([...svg.querySelectorAll('g[data-id]')].filter(visibile).map((g) => {
    const r = g.getBoundingClientRect();
    return [`${g.dataset.id} ${g.getAttribute('class')}`,
      [Math.round(r.x - alto.x), Math.round(r.y - alto.y), g.dataset.valore]];
  }));
  return {
    vista: {
      lista: testa.dataset.a,
      pendente: testa.classList.contains('pendente') && visibile(testa),
      catena,
      nuovi: con('nuovo'),
      liberati: con('liberato'),
      persi: con('perso'),
      inattesi: con('inatteso'),
    },
    posti,
    valori: Object.fromEntries([...svg.querySelectorAll('g[data-id][data-valore]')]
      .map((g) => [g.dataset.id, g.dataset.valore])),
  };
}

function completa(vista) {
  return { lista: vista.lista, pendente: vista.pendente ?? false, catena: vista.catena ?? [],
    nuovi: vista.nuovi ?? [], liberati: vista.liberati ?? [], persi: vista.persi ?? [],
    inattesi: vista.inattesi ?? [] };
}

async function provaPagina(file, caso) {
  for (const larghezza of [1280, 390]) {
    const contesto = await browser.newContext({ viewport: { width: larghezza, height: 900 } });
    const page = await contesto.newPage();
    const errori = [];
    page.on('pageerror', (e) => errori.push(e.message));
    await page.goto(pathToFileURL(file).href);
    const sezione = page.locator(`#funzione-${caso.nome}`);
    const [atteso, ottenuto] = await Promise.all(['atteso', 'ottenuto'].map(async (figura) => {
      const svg = sezione.locator(`figure.${figura} .figura.rimasti svg`);
      assert.equal(await svg.count(), 1, `${caso.nome}: ${figura} is drawn from nodes`);
      await svg.scrollIntoViewIfNeeded();
      return svg.evaluate(letturaFigura);
    }));
    const titolo = `${caso.nome}, ${caso.perche}, at ${larghezza} px`;
    assert.deepEqual(atteso.vista, completa(caso.atteso), `${titolo}: Expected`);
    assert.deepEqual(ottenuto.vista, completa(caso.ottenuto), `${titolo}: Obtained`);
    // Numbered alike: a number holds the same value in both.
    for (const [id, valore] of Object.entries(atteso.valori)) {
      if (id in ottenuto.valori) {
        assert.equal(ottenuto.valori[id], valore, `${titolo}: #${id}`);
      }
    }
    const uguali = JSON.stringify(caso.atteso) === JSON.stringify(caso.ottenuto);
    if (uguali) {
      assert.deepEqual(ottenuto.posti, atteso.posti, `${titolo}: each node at the same place`);
    }
    await page.evaluate(sorgenteAxe);
    const risultato = await page.evaluate(() => window.axe.run(document));
    assert.deepEqual(risultato.violations.map((x) => `${x.id}: ${x.nodes.map((n) => n.target).join(' ')}`), [],
      `axe-core at ${larghezza} px`);
    const larga = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(larga <= larghezza, `the page is ${larga} px wide at ${larghezza} px`);
    assert.deepEqual(errori, []);
    await contesto.close();
  }
  console.log(`${caso.file}: ${caso.nome}, ${caso.perche}: both pictures as the table says`);
}
