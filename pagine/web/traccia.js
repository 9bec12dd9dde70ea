// The page of a trace that ListaTraccia wrote. The sources, each step's
// place and output, and how the run ended sit in the script element "dati"
// as JSON (the program writes < > and & in it as \u003c \u003e \u0026, so no
// text can close that element); the pictures and each step's sentence in
// "passi", compressed, which passi.js reads, with the controls every page of
// the pictures shares. Beside them this page moves as a debugger does: step
// over and step out by the depth of each step's stack, and to the next step
// that runs a line clicked in the source. Unless "Show the library's lines"
// is checked, the steps inside the library are left out, and the step after
// a call into it says what the whole call did.
// Every piece of the program's text and output reaches the page through
// textContent, never as markup; the pictures are the program's own SVG,
// parsed as XML, and the sentences the program's HTML, of which only a few
// plain elements are kept (copiaFrase).
(function () {
  'use strict';

  function el(id) { return document.getElementById(id); }
  var dati = JSON.parse(el('dati').textContent);
  var analizzatore = new DOMParser();
  var disegno = el('disegno');
  var contenitore = el('righe-file');
  var scelta = el('libreria');
  var elenchi = [];   // one ol a file
  var pulsanti = [];  // one button a file
  var mostrato = -1;  // the file shown

  function nomeDi(file) {
    var barra = file.lastIndexOf('/');
    return barra < 0 ? file : file.slice(barra + 1);
  }

  el('titolo').textContent = nomeDi(dati.programma) + ', line by line';
  document.title = 'ListaTraccia: ' + nomeDi(dati.programma);

  // Each step's place: its file and line, the depth of its stack, whether
  // the line is the library's, and in a script's trace the script's line.
  // Data without the depth count it 1; without the library's files, no
  // step is the library's.
  var conDettagli = Array.isArray(dati.libreria);
  var posti = dati.posti.map(function (p) {
    var contesto = conDettagli ? 4 : 2;
    return {
      file: p[0],
      riga: p[1],
      profondita: conDettagli ? p[2] : 1,
      libreria: conDettagli ? p[3] === 1 : false,
      contestoFile: p.length > contesto ? p[contesto] : -1,
      contestoRiga: p.length > contesto ? p[contesto + 1] : 0
    };
  });
  var ultimo = posti.length - 1;

  function mostraFile(indice) {
    if (indice === mostrato || !elenchi[indice]) {
      return;
    }
    elenchi.forEach(function (elenco, i) { elenco.hidden = i !== indice; });
    pulsanti.forEach(function (pulsante, i) {
      pulsante.setAttribute('aria-pressed', i === indice ? 'true' : 'false');
    });
    mostrato = indice;
    // A line of the file shown takes focus from the keyboard.
    if (!attiva || attiva.parentNode !== elenchi[indice]) {
      var prima = elenchi[indice].firstElementChild;
      if (prima) {
        rendiAttiva(prima, false);
      }
    }
  }

  // The line that takes focus in the source (one at a time: Tab reaches it,
  // the arrows Up and Down move it).
  var attiva = null;
  function rendiAttiva(voce, fuoco) {
    if (attiva) {
      attiva.tabIndex = -1;
    }
    attiva = voce;
    voce.tabIndex = 0;
    if (fuoco) {
      voce.focus();
    }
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
    sorgente.righe.forEach(function (testo, r) {
      var voce = document.createElement('li');
      voce.textContent = testo === '' ? ' ' : testo;
      voce.tabIndex = -1;
      voce.dataset.file = String(indice);
      voce.dataset.riga = String(r + 1);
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

  // The steps shown: all of them, or, with the library's lines hidden,
  // those in the learner's code and the last one (where the run ended,
  // wherever that is). A trace of the library alone shows all its steps.
  var mostrati = [];
  var posizione = [];  // for each step, its place among those shown, or -1
  function scegliMostrati() {
    var tutti = scelta.checked || !posti.some(function (p) { return !p.libreria; });
    mostrati = [];
    posizione = posti.map(function (p, k) {
      if (tutti || !p.libreria || k === ultimo) {
        mostrati.push(k);
        return mostrati.length - 1;
      }
      return -1;
    });
  }
  scelta.checked = dati.mostraLibreria === true || !conDettagli;
  // The choice is there only when there is one: steps of both kinds.
  el('libreria-scelta').hidden = !posti.some(function (p) { return p.libreria; }) ||
    posti.every(function (p) { return p.libreria; });
  scegliMostrati();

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

  // The line about to run with two lines either side, for a narrow screen,
  // where the whole source comes after the picture.
  function mostraVicine(file, numero, prima) {
    var vicine = el('vicine');
    vicine.replaceChildren();
    var righe = dati.sorgenti[file] ? dati.sorgenti[file].righe : [];
    var da = Math.max(1, numero - 2);
    vicine.start = da;
    vicine.setAttribute('aria-label', nomeDi(dati.sorgenti[file] ? dati.sorgenti[file].file : '') +
      ', lines ' + da + ' to ' + Math.min(righe.length, numero + 2));
    for (var r = da; r <= Math.min(righe.length, numero + 2); ++r) {
      var voce = document.createElement('li');
      voce.textContent = righe[r - 1] === '' ? ' ' : righe[r - 1];
      if (r === numero) {
        voce.className = 'corrente';
        voce.setAttribute('aria-current', 'step');
      } else if (prima && prima.file === file && prima.riga === r) {
        voce.className = 'eseguita';
      }
      vicine.appendChild(voce);
    }
  }

  // The output at step k: what the steps up to k added to it, from the last
  // one that wrote it whole; at the last step, the whole output, with what
  // the program wrote after it.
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
  // What the steps after step da, up to step a, added to the output.
  function aggiunta(da, a) {
    var testo = '';
    for (var i = 0; i < dati.uscite.length && dati.uscite[i][0] <= a; ++i) {
      if (dati.uscite[i][0] > da) {
        testo = dati.uscite[i][2] ? dati.uscite[i][1] : testo + dati.uscite[i][1];
      }
    }
    return testo;
  }

  // The elements a sentence may hold, as the program writes them; anything
  // else becomes its text. Only the class attribute is kept.
  var ammessi = {
    P: 'p', DIV: 'div', SPAN: 'span', CODE: 'code', EM: 'em', STRONG: 'strong', B: 'b', I: 'i',
    UL: 'ul', OL: 'ol', LI: 'li', BR: 'br', VAR: 'var', SUB: 'sub', SUP: 'sup', Q: 'q'
  };
  function copiaFrase(origine, destinazione) {
    origine.childNodes.forEach(function (nodo) {
      if (nodo.nodeType === Node.TEXT_NODE) {
        destinazione.appendChild(document.createTextNode(nodo.textContent));
      } else if (nodo.nodeType === Node.ELEMENT_NODE) {
        var nome = ammessi[nodo.tagName];
        if (!nome) {
          copiaFrase(nodo, destinazione);
          return;
        }
        var copia = document.createElement(nome);
        if (nodo.getAttribute('class')) {
          copia.className = nodo.getAttribute('class');
        }
        copiaFrase(nodo, copia);
        destinazione.appendChild(copia);
      }
    });
  }
  // The program's HTML html as elements of this page, inside an element of
  // class classe (its own, when it has one at the top).
  function frase(html, classe) {
    var corpo = analizzatore.parseFromString('<body>' + html, 'text/html').body;
    var pezzo = document.createDocumentFragment();
    copiaFrase(corpo, pezzo);
    var solo = pezzo.childNodes.length === 1 ? pezzo.firstChild : null;
    if (solo && solo.classList && solo.classList.contains(classe)) {
      return solo;
    }
    var involucro = document.createElement('div');
    involucro.className = classe;
    involucro.appendChild(pezzo);
    return involucro;
  }

  // A picture wider than its region says so: the region's edge is shaded
  // where more of it hides, and a line under it says how to see the rest.
  function segnaScorrimento() {
    var oltre = disegno.scrollWidth > disegno.clientWidth + 1;
    disegno.classList.toggle('scorre', oltre);
    disegno.classList.toggle('fine-destra', oltre && disegno.scrollLeft + disegno.clientWidth >= disegno.scrollWidth - 1);
    var riga = el('scorri');
    if (riga) {
      riga.hidden = !oltre;
    }
  }
  disegno.addEventListener('scroll', segnaScorrimento);

  // A node or a variable whose cells cannot show it all (a long value, an
  // address that is no node, a member not set) takes focus: its title,
  // which the pointer shows on hover, is then written under the picture.
  disegno.addEventListener('focusin', function (evento) {
    var riga = el('intero');
    var titolo = evento.target.querySelector ? evento.target.querySelector(':scope > title') : null;
    if (riga && titolo && evento.target !== disegno) {
      riga.textContent = titolo.textContent;
      riga.hidden = false;
    }
  });
  disegno.addEventListener('focusout', function () {
    var riga = el('intero');
    if (riga) {
      riga.hidden = true;
    }
  });
  window.addEventListener('resize', segnaScorrimento);

  var righePassi = [];
  function mostra(j) {
    var k = mostrati[j];
    if (k >= righePassi.length) {
      return null;
    }
    var passo = JSON.parse(righePassi[k]);
    // With the library's lines hidden, the step back from a call into it is
    // drawn with what the whole call did marked.
    var piegato = !scelta.checked && passo.piegata && passo.svgPiegata;
    var documento = analizzatore.parseFromString(piegato ? passo.svgPiegata : passo.svg,
      'image/svg+xml');
    var titolo = '';
    if (documento.getElementsByTagName('parsererror').length > 0) {
      disegno.textContent = 'This picture could not be read.';
    } else {
      var figura = document.importNode(documento.documentElement, true);
      var elementoTitolo = figura.querySelector('title');
      // "step 12: in f, file line N": the place, without the step's number
      // among all the steps, which the page may not count.
      titolo = elementoTitolo ? elementoTitolo.textContent.replace(/^step \d+: */, '') : '';
      // Its caption and title count the steps as the page does, without
      // the library's when they are hidden.
      [figura.querySelector('text.didascalia'), elementoTitolo].forEach(function (testo) {
        if (testo) {
          testo.textContent = testo.textContent.replace(/^step \d+/, 'step ' + j);
        }
      });
      // The picture keeps its own size, and scrolls when it is larger.
      figura.style.width = figura.getAttribute('width') + 'px';
      figura.style.height = 'auto';
      disegno.replaceChildren(figura);
    }
    segnaScorrimento();
    var uscita = el('uscita');
    uscita.textContent = uscitaFino(k);
    uscita.scrollTop = uscita.scrollHeight;

    // The words of the step: what the whole call did when the library's
    // lines are hidden, and at the last step the summary of the run.
    var frasi = el('frase-passo');
    frasi.replaceChildren();
    var html = !scelta.checked && passo.piegata ? passo.piegata : passo.frase;
    if (typeof html === 'string' && html !== '') {
      frasi.appendChild(frase(html, 'frase'));
    }
    if (k === ultimo && typeof dati.riepilogo === 'string' && dati.riepilogo !== '') {
      frasi.appendChild(frase(dati.riepilogo, 'riepilogo'));
    }

    segnate.forEach(function (voce) {
      voce.classList.remove('corrente', 'eseguita', 'contesto');
      voce.removeAttribute('aria-current');
    });
    segnate = [];
    var posto = posti[k];
    var prima = j > 0 ? posti[mostrati[j - 1]] : null;
    if (prima) {
      segna(riga(prima.file, prima.riga), 'eseguita');
    }
    var voce = riga(posto.file, posto.riga);
    segna(voce, 'corrente');
    // In a script's trace, the script's line that called the library.
    if (posto.contestoFile >= 0) {
      segna(riga(posto.contestoFile, posto.contestoRiga), 'contesto');
    }
    mostraFile(posto.file);
    inVista(voce);
    mostraVicine(posto.file, posto.riga, prima);
    if (voce && (!attiva || !contenitore.contains(document.activeElement))) {
      rendiAttiva(voce, false);
    }
    el('sopra').disabled = j === mostrati.length - 1;
    el('fuori').disabled = j === mostrati.length - 1 || posto.profondita <= 1;

    var parole = frasi.textContent.replace(/\s+/g, ' ').trim();
    if (parole !== '' && !/[.!?:]$/.test(parole)) {
      parole += '.';
    }
    if (titolo !== '') {
      parole += (parole === '' ? '' : ' ') + titolo.charAt(0).toUpperCase() + titolo.slice(1) + '.';
    }
    var nuova = aggiunta(prima ? mostrati[j - 1] : -1, k);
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

  // The shown step after (verso 1) or before (verso -1) the current one
  // whose place satisfies prende, or -1.
  function cerca(verso, prende) {
    for (var j = controlli.corrente() + verso; j >= 0 && j < mostrati.length; j += verso) {
      if (prende(posti[mostrati[j]], mostrati[j])) {
        return j;
      }
    }
    return -1;
  }
  // Step over: the next step at the same depth or outer; step out: the
  // next one outer, in the caller after the return. Backwards, the step
  // before that did the same. Past the last such step, the end of the run
  // (or its start, backwards); out of the outermost frame, nowhere.
  function salta(fuori, verso) {
    var profondita = posti[mostrati[controlli.corrente()]].profondita;
    if (fuori && profondita <= 1) {
      controlli.annuncia('This is the outermost frame: there is no caller to step out to.');
      return undefined;
    }
    var j = cerca(verso, function (p) {
      return fuori ? p.profondita < profondita : p.profondita <= profondita;
    });
    if (j < 0 && fuori && verso < 0) {
      controlli.annuncia('No step before this one is in a caller.');
      return undefined;
    }
    return j >= 0 ? j : (verso > 0 ? mostrati.length - 1 : 0);
  }

  // A line clicked: the next step that runs it (the previous one with
  // Shift), or a word in the live region when there is none.
  function corre(file, numero) {
    return function (p, k) {
      if (p.file === file && p.riga === numero) {
        return true;
      }
      // A script's line runs at the first step of each library call it makes.
      var primo = k === 0 || posti[k - 1].contestoFile !== file || posti[k - 1].contestoRiga !== numero;
      return p.contestoFile === file && p.contestoRiga === numero && primo;
    };
  }
  function vaiAllaRiga(voce, indietro) {
    var file = Number(voce.dataset.file);
    var numero = Number(voce.dataset.riga);
    var nome = nomeDi(dati.sorgenti[file].file) + ' line ' + numero;
    var verso = indietro ? -1 : 1;
    var j = cerca(verso, corre(file, numero));
    if (j >= 0) {
      controlli.vai(j);
      return;
    }
    var mai = !posti.some(function (p, k) { return corre(file, numero)(p, k); });
    var nascosta = !mai && !mostrati.some(function (k) { return corre(file, numero)(posti[k], k); });
    controlli.annuncia(mai ? nome + ' never runs.'
      : nascosta ? nome + ' runs only inside the library: check "Show the library\'s lines" to go there.'
        : nome + (indietro ? ' does not run before this step.' : ' does not run after this step.'));
  }

  // Shift with a click goes back: it selects no text.
  contenitore.addEventListener('mousedown', function (evento) {
    if (evento.shiftKey) {
      evento.preventDefault();
    }
  });
  contenitore.addEventListener('click', function (evento) {
    var voce = evento.target.closest ? evento.target.closest('li') : null;
    // A drag that selected some code to copy goes nowhere.
    if (voce && voce.dataset.riga && String(window.getSelection()) === '') {
      rendiAttiva(voce, true);
      vaiAllaRiga(voce, evento.shiftKey);
    }
  });
  contenitore.addEventListener('keydown', function (evento) {
    var voce = evento.target;
    if (!voce.dataset || !voce.dataset.riga || evento.altKey || evento.ctrlKey || evento.metaKey) {
      return;
    }
    if (evento.key === 'Enter') {
      evento.preventDefault();
      vaiAllaRiga(voce, evento.shiftKey);
    } else if (evento.key === 'ArrowUp' || evento.key === 'ArrowDown') {
      var altra = evento.key === 'ArrowUp' ? voce.previousElementSibling : voce.nextElementSibling;
      if (altra) {
        evento.preventDefault();
        rendiAttiva(altra, true);
      }
    }
  });

  function sopra(evento) { return salta(false, evento.shiftKey ? -1 : 1); }
  function fuori(evento) { return salta(true, evento.shiftKey ? -1 : 1); }
  var controlli = passoPasso.avvia(mostrati.length, mostra, {
    n: sopra, N: sopra, F10: sopra, f: fuori, F: fuori,
    F11: function (evento) { return evento.shiftKey ? salta(true, 1) : null; }
  });
  // The step the page opens at (the data's "apri"), or the first shown
  // after it.
  if (typeof dati.apri === 'number' && dati.apri > 0 && dati.apri < posizione.length) {
    var aperto = posizione[dati.apri];
    for (var a = dati.apri; aperto < 0 && a + 1 < posizione.length; ++a) {
      aperto = posizione[a + 1];
    }
    if (aperto >= 0) {
      controlli.vai(aperto);
    }
  }
  ['sopra', 'fuori'].forEach(function (id) {
    el(id).addEventListener('click', function (evento) {
      var meta = (id === 'sopra' ? sopra : fuori)(evento);
      if (meta !== undefined) {
        controlli.vai(meta);
      }
      if (el(id).disabled) {
        el('indietro').focus();
      }
    });
  });
  scelta.addEventListener('change', function () {
    var k = mostrati[controlli.corrente()];
    scegliMostrati();
    // The same step, or when it is now hidden the next one shown: the step
    // after the call, which says what the call did.
    var j = posizione[k];
    for (var s = k; j < 0; ++s) {
      j = posizione[s];
    }
    controlli.riconta(mostrati.length, j);
  });
  passoPasso.leggi('passi', function (testo, k) {
    righePassi.push(testo);
    if (mostrati[controlli.corrente()] === k) {
      controlli.vai(controlli.corrente());
    }
  }).catch(function (motivo) {
    el('conta').textContent = 'The steps cannot be shown: ' + motivo.message;
  });
}());
