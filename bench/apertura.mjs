// How long a page that ListaShell --html wrote takes to open in headless
// Chromium, until it shows its first step: pages side by side, in turns,
// each round in a fresh tab, so that two builds' pages of the same script
// can be compared.
//   node bench/apertura.mjs [--rounds N] PAGE.html...
// Needs playwright-core (npm ci in tests/browser) and Chromium
// (LISTA_CHROMIUM, else /usr/bin/chromium). Prints, for each page, its size
// and the median, lowest and highest time from the start of navigation to
// the first step drawn.
import { statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const richiedi = createRequire(new URL('../tests/browser/package.json', import.meta.url));
const { chromium } = richiedi('playwright-core');

const argomenti = process.argv.slice(2);
let giri = 11;
if (argomenti[0] === '--rounds') {
  giri = Number(argomenti[1]);
  argomenti.splice(0, 2);
}
if (argomenti.length === 0 || !(giri > 0)) {
  console.error('usage: node bench/apertura.mjs [--rounds N] PAGE.html...');
  process.exit(2);
}

const browser = await chromium.launch({
  executablePath: process.env.LISTA_CHROMIUM || '/usr/bin/chromium',
});
const tempi = argomenti.map(() => []);
try {
  const contesto = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  // Notes the moment the first step is on the page, from within it.
  await contesto.addInitScript(() => {
    new MutationObserver((cambi, osservatore) => {
      const conta = document.getElementById('conta');
      if (conta && /^step 0 of \d+$/.test(conta.textContent) &&
          document.querySelector('#disegno svg') !== null) {
        window.primoPasso = performance.now();
        osservatore.disconnect();
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
  for (let g = 0; g < giri; ++g) {
    for (let i = 0; i < argomenti.length; ++i) {
      const scheda = await contesto.newPage();
      await scheda.goto(pathToFileURL(argomenti[i]).href, { waitUntil: 'commit' });
      await scheda.waitForFunction(() => window.primoPasso !== undefined, null,
        { polling: 50, timeout: 120000 });
      tempi[i].push(await scheda.evaluate(() => window.primoPasso));
      await scheda.close();
    }
  }
} finally {
  await browser.close();
}
argomenti.forEach((pagina, i) => {
  const t = tempi[i].sort((a, b) => a - b);
  const mb = (statSync(pagina).size / 1e6).toFixed(2);
  console.log(`${pagina}: ${mb} MB, first step after ${t[t.length >> 1].toFixed(0)} ms ` +
    `(lowest ${t[0].toFixed(0)}, highest ${t[t.length - 1].toFixed(0)}, ${giri} rounds)`);
});
