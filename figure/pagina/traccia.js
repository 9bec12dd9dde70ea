// The page of a trace that ListaTraccia wrote. The sources and how the run
// ended sit in the script element "dati" as JSON, the steps in "passi" (the
// program writes < > and & in both as \u003c \u003e \u0026, so no text can
// close those elements). Every piece of the program's text and output
// reaches the page through textContent, never as markup; the pictures are
// the program's own SVG, parsed as XML.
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

  function avviaPassi(passi) {
    var ultimo = passi.length - 1;
    // The output so far: each step holds what it added (u), or the whole
    // output when it is not the one before with more at its end (U).
    function uscitaFino(k) {
      if (k === ultimo && fine) {
        return fine.uscita;
      }
      var inizio = k;
      while (inizio > 0 && passi[inizio].U === undefined) {
        --inizio;
      }
      var testo = passi[inizio].U !== undefined ? passi[inizio].U : '';
      for (var i = inizio + 1; i <= k; ++i) {
        testo += passi[i].u || '';
      }
      return testo;
    }

    function mostra(k) {
      var passo = passi[k];
      var documento = analizzatore.parseFromString(passo.svg, 'image/svg+xml');
      if (documento.getElementsByTagName('parsererror').length > 0) {
        disegno.textContent = 'This picture could not be read.';
      } else {
        var figura = document.importNode(documento.documentElement, true);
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
      if (k > 0) {
        segna(riga(passi[k - 1].f, passi[k - 1].r), 'eseguita');
      }
      var voce = riga(passo.f, passo.r);
      segna(voce, 'corrente');
      // In a script's trace, the script's line that called the library.
      if (passo.c) {
        segna(riga(passo.c[0], passo.c[1]), 'contesto');
      }
      mostraFile(passo.f);
      inVista(voce);
      var parole = passo.t + '.';
      if (passo.u) {
        parole += ' Output: ' + passo.u;
      }
      if (k === ultimo && fine) {
        parole += ' ' + el('fine').textContent;
      }
      return parole;
    }

    if (window.passoPasso) {
      window.passoPasso.avvia(passi.length, mostra);
      return;
    }
    // The controls: First, Back, Next, Last, the slider and the keys.
    var corrente = 0;
    var cursore = el('cursore');
    function vai(k) {
      corrente = Math.max(0, Math.min(ultimo, k));
      var parole = mostra(corrente);
      el('conta').textContent = 'step ' + corrente + ' of ' + ultimo;
      el('annuncio').textContent = 'step ' + corrente + ' of ' + ultimo + '. ' + parole;
      cursore.value = String(corrente);
      el('primo').disabled = el('indietro').disabled = corrente === 0;
      el('ultimo').disabled = el('avanti').disabled = corrente === ultimo;
    }
    cursore.max = String(ultimo);
    cursore.addEventListener('input', function () { vai(Number(cursore.value)); });
    el('primo').addEventListener('click', function () { vai(0); });
    el('indietro').addEventListener('click', function () { vai(corrente - 1); });
    el('avanti').addEventListener('click', function () { vai(corrente + 1); });
    el('ultimo').addEventListener('click', function () { vai(ultimo); });
    var tasti = {
      ArrowLeft: function () { return corrente - 1; },
      ArrowRight: function () { return corrente + 1; },
      Home: function () { return 0; },
      End: function () { return ultimo; }
    };
    document.addEventListener('keydown', function (evento) {
      var bersaglio = evento.target;
      if (bersaglio === cursore || (bersaglio.hasAttribute && bersaglio.hasAttribute('tabindex')) ||
          evento.altKey || evento.ctrlKey || evento.metaKey ||
          !Object.prototype.hasOwnProperty.call(tasti, evento.key)) {
        return;
      }
      evento.preventDefault();
      vai(tasti[evento.key]());
    });
    vai(0);
  }

  var passi = JSON.parse(el('passi').textContent);
  if (passi.length === 0) {
    el('conta').textContent = 'no steps recorded';
  } else {
    avviaPassi(passi);
  }
}());
