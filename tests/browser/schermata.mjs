// Takes a screenshot of a page that ListaShell --html or ListaTraccia --html
// wrote, at one step, as the README's pictures are made:
//   node schermata.mjs PAGE.html PICTURE.png STEP [--show-library]
// On a trace's page STEP is the step's number in the trace (its picture's
// data-passo), and --show-library shows the library's lines first; the shell's
// page is taken at 1280 × 720, a trace's at 1280 × 900.
// Chromium is LISTA_CHROMIUM, else /usr/bin/chromium.
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [pagina, immagine, passo, opzione] = process.argv.slice(2);
if (!pagina || !immagine || passo === undefined || (opzione !== undefined && opzione !== '--show-library')) {
  console.error('usage: node schermata.mjs PAGE.html PICTURE.png STEP [--show-library]');
  process.exit(2);
}
const browser = await chromium.launch({
  executablePath: process.env.LISTA_CHROMIUM || '/usr/bin/chromium',
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, reducedMotion: 'reduce' });
  await page.goto(pathToFileURL(pagina).href);
  await page.locator('#conta').filter({ hasText: /^step 0 of \d+$/ }).waitFor();
  const traccia = await page.locator('#libreria').count() > 0;
  if (traccia) {
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.locator('#libreria').setChecked(opzione === '--show-library');
  }
  // The steps are read as they inflate: wait for this one to be drawn.
  await page.waitForFunction((k) => {
    const cursore = document.getElementById('cursore');
    const svg = () => document.querySelector('#disegno svg');
    for (let j = 0; j <= Number(cursore.max); ++j) {
      cursore.value = String(j);
      cursore.dispatchEvent(new Event('input'));
      if (svg() && (svg().dataset.passo === undefined ? j : Number(svg().dataset.passo)) === k) {
        return true;
      }
    }
    return false;
  }, Number(passo));
  await page.locator('#cursore').blur();
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: immagine });
} finally {
  await browser.close();
}
