// The page of a trace that ListaTraccia wrote. The sources, each step's
// place and output, and how the run ended sit in the script element "dati"
// as JSON (the program writes < > and & in it as \u003c \u003e \u0026, so no
// text can close that element); the pictures in "passi", compressed, which
// passi.js reads, with the controls every page of the pictures shares.
// Every piece of the program's text and output reaches the page through
// textContent, never as markup; the pictures are the program's own SVG,
// parsed as XML.
(function () {
  'use strict';

  function el(id) { return document.getElementById(id); }
  var dati = JSON.parse(el('dati').textContent);
  var analizzatore = new DOMParser();
  var disegno = el('disegno');
  var contenitore = el('righe-file');
  var elenchi = [];   // one ol a file
  var pulsanti = [];  // one button a file
  var mostrato = -1;  // the file shown

  function nomeDi(file) {
    var barra = file.lastIndexOf('/');
    return barra < 0 ? file : file.slice(barra + 1);
  }

  el('titolo').textContent = nomeDi(dati.programma) + ', line by line';
  document.title = 'ListaTraccia: ' + nomeDi(dati.programma);

  function mostraFile(indice) {
    if (indice === mostrato || !elenchi[indice]) {
      return;
    }
    elenchi.forEach(function (elenco, i) { elenco.hidden = i !== indice; });
    pulsanti.forEach(function (pulsante, i) {
      pulsante.setAttribute('aria-pressed', i === indice ? 'true' : 'false');
    });
    mostrato = indice;
  }

  dati.sorgenti.forEach(function (sorgente, indice) {
    var pulsante = document.createElement('button');
    pulsante.type = 'button';
    pulsante.textContent = nomeDi(sorgente.file);
    pulsante.title = sorgente.file;
    pulsante.setAttribute('aria-pressed', 'false');
    pulsante.addEventListener('click', function () { mostraFile(indice); });
    el('file').appendChild(pulsante);
    pulsanti.push(pulsante);
    var elenco = document.createElement('ol');
    elenco.className = 'righe';
    elenco.setAttribute('aria-label', sorgente.file);
    elenco.hidden = true;
    sorgente.righe.forEach(function (testo) {
      var voce = document.createElement('li');
      voce.textContent = testo === '' ? ' ' : testo;
      elenco.appendChild(voce);
    });
    contenitore.appendChild(elenco);
    elenchi.push(elenco);
  });

  function riga(file, numero) {
    return elenchi[file] ? elenchi[file].children[numero - 1] : undefined;
  }

  // The last record: why the run ended, above the steps and on its line.
  var fine = dati.fine;
  if (fine) {
    var motivi = {
      uscito: 'The program exited with status ' + fine.stato + '.',
      segnale: 'The program was killed by ' + fine.segnale + ' (exit status ' + fine.stato + ').',
      passi: 'Tracing stopped after ' + fine.passi + ' steps, the limit of --max-steps ' +
        '(exit status ' + fine.stato + ').',
      tempo: 'Tracing stopped at the time limit of --timeout (exit status ' + fine.stato + ').'
    };
    var testoFine = motivi[fine.motivo] || ('The run ended: ' + fine.motivo + '.');
    if (fine.file >= 0) {
      testoFine += ' Last line: ' + nomeDi(dati.sorgenti[fine.file].file) + ' line ' + fine.riga + '.';
      var voceFine = riga(fine.file, fine.riga);
      if (voceFine) {
        voceFine.classList.add('fermata');
        var motivo = document.createElement('span');
        motivo.className = 'motivo';
        motivo.textContent = '\u2190 ' + (motivi[fine.motivo] || fine.motivo);
        voceFine.appendChild(motivo);
      }
    }
    el('fine').textContent = testoFine;
    el('fine').hidden = fine.motivo === 'uscito' && fine.stato === 0;
  }

  var segnate = [];
  function segna(voce, classe) {
    if (voce) {
      voce.classList.add(classe);
      if (classe === 'corrente') {
        voce.setAttribute('aria-current', 'step');
      }
      segnate.push(voce);
    }
  }

  // Scrolls the source so that the line about to run is in view.
  function inVista(voce) {
    if (!voce) {
      return;
    }
    var sopra = voce.offsetTop - contenitore.offsetTop;
    var sotto = sopra + voce.offsetHeight;
    if (sopra < contenitore.scrollTop || sotto > contenitore.scrollTop + contenitore.clientHeight) {
      contenitore.scrollTop = Math.max(0, sopra - contenitore.clientHeight / 3);
    }
  }

  // The output at step k: what the steps up to k added to it, from the last
  // one that wrote it whole; at the last step, the whole output, with what
  // the program wrote after it.
  var ultimo = dati.posti.length - 1;
  function uscitaFino(k) {
    if (k === ultimo && fine) {
      return fine.uscita;
    }
    var testo = '';
    for (var i = 0; i < dati.uscite.length && dati.uscite[i][0] <= k; ++i) {
      testo = dati.uscite[i][2] ? dati.uscite[i][1] : testo + dati.uscite[i][1];
    }
    return testo;
  }
  function aggiunta(k) {
    for (var i = 0; i < dati.uscite.length && dati.uscite[i][0] <= k; ++i) {
      if (dati.uscite[i][0] === k) {
        return dati.uscite[i][1];
      }
    }
    return '';
  }

  var righePassi = [];
  function mostra(k) {
    if (k >= righePassi.length) {
      return null;
    }
    var passo = JSON.parse(righePassi[k]);
    var documento = analizzatore.parseFromString(passo.svg, 'image/svg+xml');
    var titolo = 'step ' + k;
    if (documento.getElementsByTagName('parsererror').length > 0) {
      disegno.textContent = 'This picture could not be read.';
    } else {
      var figura = document.importNode(documento.documentElement, true);
      titolo = figura.querySelector('title').textContent;
      // Its own size at most; on a narrower screen, three quarters of it
      // at least, and the picture scrolls sideways.
      var naturale = Number(figura.getAttribute('width'));
      figura.style.maxWidth = naturale + 'px';
      figura.style.minWidth = Math.round(naturale * 0.75) + 'px';
      disegno.replaceChildren(figura);
    }
    var uscita = el('uscita');
    uscita.textContent = uscitaFino(k);
    uscita.scrollTop = uscita.scrollHeight;

    segnate.forEach(function (voce) {
      voce.classList.remove('corrente', 'eseguita', 'contesto');
      voce.removeAttribute('aria-current');
    });
    segnate = [];
    var posto = dati.posti[k];
    if (k > 0) {
      segna(riga(dati.posti[k - 1][0], dati.posti[k - 1][1]), 'eseguita');
    }
    var voce = riga(posto[0], posto[1]);
    segna(voce, 'corrente');
    // In a script's trace, the script's line that called the library
    // (after the step's depth and whether it is the library's).
    if (posto.length > 4) {
      segna(riga(posto[4], posto[5]), 'contesto');
    }
    mostraFile(posto[0]);
    inVista(voce);
    var parole = titolo + '.';
    var nuova = aggiunta(k);
    if (nuova !== '') {
      parole += ' Output: ' + nuova;
    }
    if (k === ultimo && fine) {
      parole += ' ' + el('fine').textContent;
    }
    return parole;
  }

  if (ultimo < 0) {
    el('conta').textContent = 'no steps recorded';
    return;
  }
  var controlli = passoPasso.avvia(ultimo + 1, mostra);
  passoPasso.leggi('passi', function (testo, k) {
    righePassi.push(testo);
    if (controlli.corrente() === k) {
      controlli.vai(k);
    }
  }).catch(function (motivo) {
    el('conta').textContent = 'The steps cannot be shown: ' + motivo.message;
  });
}());
