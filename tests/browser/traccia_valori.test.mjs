// A trace's page of a node type with a value longer than its cell, in
// headless Chromium: the node takes focus, and its whole value is then
// written under the picture, as its title shows it on hover.
//   node traccia_valori.test.mjs PAGE.html
// What it needs to start, and how it skips without it, is in avvio.mjs.
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';

import { avviaChromium } from './avvio.mjs';

const [pagina] = process.argv.slice(2);
if (!pagina) {
  console.error('usage: node traccia_valori.test.mjs PAGE.html');
  process.exit(2);
}

const { browser } = await avviaChromium();
try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  const errori = [];
  page.on('pageerror', (e) => errori.push(e.message));
  await page.goto(pathToFileURL(pagina).href);
  await page.locator('#conta').filter({ hasText: /^step 0 of \d+$/ }).waitFor({ timeout: 10000 });
  const lungo = '"a very long name that goes on and on"';
  let trovato = false;
  for (let k = 0; k < 40 && !trovato; k++) {
    trovato = await page.locator('#disegno g[tabindex]').count() > 0;
    if (!trovato) {
      await page.locator('#avanti').click();
    }
  }
  assert.ok(trovato, 'a step shows a node whose value is too long for its cell');
  assert.equal(await page.locator('#intero').isVisible(), false);
  await page.locator('#disegno g[tabindex]').first().focus();
  assert.equal(await page.locator('#intero').textContent(), `nome = ${lungo}`);
  assert.ok(await page.locator('#intero').isVisible(), 'the whole value is shown on focus');
  assert.equal(await page.locator('#disegno g[tabindex] > title').first().textContent(), `nome = ${lungo}`);
  await page.locator('#avanti').focus();
  assert.equal(await page.locator('#intero').isVisible(), false);
  assert.deepEqual(errori, []);
} finally {
  await browser.close();
}
