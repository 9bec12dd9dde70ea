// What both browser tests need before they open a page: playwright-core,
// axe-core and a Chromium to drive. A missing piece makes the test exit 77
// (skipped), with the reason, unless LISTA_BROWSER_OBBLIGATORIO=1 asks for
// it to fail instead, as in CI. Chromium is LISTA_CHROMIUM, else chromium or
// chromium-browser on the PATH.
import { accessSync, constants } from 'node:fs';
import { createRequire } from 'node:module';
import { delimiter, join } from 'node:path';

export function salta(motivo) {
  if (process.env.LISTA_BROWSER_OBBLIGATORIO === '1') {
    console.error(`browser test cannot run: ${motivo}`);
    process.exit(1);
  }
  console.log(`skipped: ${motivo}`);
  process.exit(77);
}

function trovaChromium() {
  if (process.env.LISTA_CHROMIUM) {
    return process.env.LISTA_CHROMIUM;
  }
  for (const cartella of (process.env.PATH || '').split(delimiter)) {
    for (const nome of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(cartella, nome), constants.X_OK);
        return join(cartella, nome);
      } catch {
        // not here
      }
    }
  }
  return null;
}

// Starts headless Chromium. Returns the browser and the path of axe-core's
// script, to inject into a page.
export async function avviaChromium() {
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch {
    salta('playwright-core is not installed (run npm ci in tests/browser)');
  }
  let axe;
  try {
    axe = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
  } catch {
    salta('axe-core is not installed (run npm ci in tests/browser)');
  }
  const eseguibile = trovaChromium();
  if (!eseguibile) {
    salta('Chromium was not found (Debian: apt-get install chromium, or set LISTA_CHROMIUM)');
  }
  const browser = await chromium.launch({ executablePath: eseguibile, headless: true });
  return { browser, axe };
}
