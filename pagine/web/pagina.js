// The page of a ListaShell run. The data sit in the script element "dati" as
// JSON (the shell writes < > and & in it as \u003c \u003e \u0026, so no text
// of the script can close that element), the steps in "passi", compressed.
// Every piece of script text reaches the page through textContent, never as
// markup; the pictures are the shell's own SVG, parsed as XML.
(function () {
  'use strict';

  function el(id) { return document.getElementById(id); }
  var dati = JSON.parse(el('dati').textContent);
  var righe = el('righe');
  var disegno = el('disegno');
  var copione = el('copione');
  var analizzatore = new DOMParser();
  var voci = [];

  dati.righe.forEach(function (testo) {
    var voce = document.createElement('li');
    voce.textContent = testo === '' ? ' ' : testo;
    if (/^[ \t]*#/.test(testo)) {
      voce.className = 'commento';
    }
    righe.appendChild(voce);
    voci.push(voce);
  });

  if (dati.errore) {
    var errore = el('errore');
    errore.textContent = 'The script stopped at line ' + dati.errore.riga + ', column ' +
      dati.errore.colonna + ': error: ' + dati.errore.messaggio;
    errore.hidden = false;
    if (voci[dati.errore.riga - 1]) {
      voci[dati.errore.riga - 1].classList.add('errata');
    }
  }
  if (dati.fermato) {
    var fermato = el('fermato');
    fermato.textContent = 'Recording stopped at line ' + dati.fermato.riga + ': --max-steps ' +
      dati.fermato.maxPassi + ' records that many commands after the start. The shell ran ' +
      'the rest of the script without recording it, and the script is shown up to that line.';
    fermato.hidden = false;
  }

  // Marks the command that just ran (line numero, 0 at the start) and the
  // one about to run (line prossima, 0 when none is known), as the trace's
  // page marks its lines, and scrolls the script to them.
  function mostraRiga(numero, prossima) {
    voci.forEach(function (voce) {
      voce.classList.remove('corrente', 'eseguita');
      voce.removeAttribute('aria-current');
    });
    var eseguita = voci[numero - 1];
    if (eseguita) {
      eseguita.classList.add('eseguita');
    }
    var corrente = voci[prossima - 1];
    if (corrente) {
      corrente.classList.add('corrente');
      corrente.setAttribute('aria-current', 'step');
    }
    var voce = eseguita || corrente;
    if (!voce) {
      return;
    }
    var sopra = voce.offsetTop;
    var sotto = (corrente || voce).offsetTop + (corrente || voce).offsetHeight;
    if (sopra < copione.scrollTop || sotto > copione.scrollTop + copione.clientHeight) {
      copione.scrollTop = Math.max(0, sopra - copione.clientHeight / 3);
    }
  }

  function mostraPasso(passo, prossima) {
    var comando = passo.riga === 0
      ? '(start: the head, made empty by InitLista)'
      : 'line ' + passo.riga + ': ' + passo.comando;
    el('comando').textContent = comando;
    el('risultato').textContent = passo.risultato === '' ? '(none)' : passo.risultato;
    el('nota').textContent = passo.nota === '' ? '(none)' : passo.nota;
    el('nota').className = passo.nota === '' ? 'nessuna' : '';
    el('riga-lista').textContent = passo.lista === '' ? '(empty line)' : passo.lista;
    var documento = analizzatore.parseFromString(passo.svg, 'image/svg+xml');
    if (documento.getElementsByTagName('parsererror').length > 0) {
      disegno.textContent = 'This picture could not be read.';
    } else {
      disegno.replaceChildren(document.importNode(documento.documentElement, true));
    }
    mostraRiga(passo.riga, prossima);
    var parole = comando + '.';
    if (passo.risultato !== '') {
      parole += ' Result: ' + passo.risultato + '.';
    }
    if (passo.nota !== '') {
      parole += ' Note: ' + passo.nota + '.';
    }
    if (disegno.querySelector('svg.invariato')) {
      parole += ' The list is unchanged.';
    }
    return parole;
  }

  if (dati.passi === 0) {
    el('conta').textContent = 'no steps recorded';
    return;
  }
  var righePassi = [];
  // The line of the command after step k: the one about to run.
  function prossimaRiga(k) {
    return k + 1 < righePassi.length ? JSON.parse(righePassi[k + 1]).riga : 0;
  }
  var controlli = passoPasso.avvia(dati.passi, function (k) {
    return k < righePassi.length ? mostraPasso(JSON.parse(righePassi[k]), prossimaRiga(k)) : null;
  });
  passoPasso.leggi('passi', function (riga, k) {
    righePassi.push(riga);
    // The step shown, or the one after it, which tells the line about to run.
    if (controlli.corrente() === k || controlli.corrente() === k - 1) {
      controlli.vai(controlli.corrente());
    }
  }).catch(function (motivo) {
    el('conta').textContent = 'The steps cannot be shown: ' + motivo.message;
  });
}());
