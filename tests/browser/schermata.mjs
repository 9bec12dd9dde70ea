// Takes a screenshot of a page that ListaShell --html wrote, at one step, as
// the README's picture is made:
//   node schermata.mjs PAGE.html PICTURE.png STEP
// Chromium is LISTA_CHROMIUM, else /usr/bin/chromium.
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [pagina, immagine, passo] = process.argv.slice(2);
if (!pagina || !immagine || passo === undefined) {
  console.error('usage: node schermata.mjs PAGE.html PICTURE.png STEP');
  process.exit(2);
}
const browser = await chromium.launch({
  executablePath: process.env.LISTA_CHROMIUM || '/usr/bin/chromium',
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(pathToFileURL(pagina).href);
  await page.locator('#conta').filter({ hasText: /^step 0 of \d+$/ }).waitFor();
  await page.locator('#cursore').fill(passo);
  await page.locator('#cursore').blur();
  // The steps are read as they inflate: wait for this one to be drawn.
  await page.locator('#conta').filter({ hasText: new RegExp(`^step ${passo} of \\d+$`) }).waitFor();
  await page.screenshot({ path: immagine });
} finally {
  await browser.close();
}
