// The copy buttons of a check's page: each copies the program of its case,
// or, where the clipboard is refused (a file opened from disk may be), selects
// it for Ctrl+C. Without this script the buttons stay hidden, and the program
// is there to select by hand.
'use strict';
for (const bottone of document.querySelectorAll('button.copia')) {
  const programma = document.getElementById(bottone.dataset.programma);
  if (programma === null) {
    continue;
  }
  bottone.hidden = false;
  bottone.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(programma.textContent);
      bottone.textContent = 'Copied';
    } catch (e) {
      const scelta = document.createRange();
      scelta.selectNodeContents(programma);
      const selezione = window.getSelection();
      selezione.removeAllRanges();
      selezione.addRange(scelta);
      bottone.textContent = 'Selected: press Ctrl+C';
    }
  });
}
