// Steps through the pictures that ListaShell recorded. The data sit in the
// script element "dati" as JSON (the shell writes < > and & in it as \u003c
// \u003e \u0026, so no text of the script can close that element). Every
// piece of script text reaches the page through textContent, never as
// markup; the pictures are the shell's own SVG, parsed as XML.
(function () {
  'use strict';

  var dati = JSON.parse(document.getElementById('dati').textContent);
  var passi = dati.passi;
  var ultimo = passi.length - 1;
  var corrente = 0;

  function el(id) { return document.getElementById(id); }
  var righe = el('righe');
  var cursore = el('cursore');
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
      dati.fermato.maxPassi + ' allows no more steps. The shell ran the rest of the script ' +
      'without recording it, and the script is shown up to that line.';
    fermato.hidden = false;
  }

  function mostraRiga(numero) {
    voci.forEach(function (voce) {
      voce.classList.remove('corrente');
      voce.removeAttribute('aria-current');
    });
    var voce = voci[numero - 1];
    if (!voce) {
      return;
    }
    voce.classList.add('corrente');
    voce.setAttribute('aria-current', 'step');
    var sopra = voce.offsetTop;
    var sotto = sopra + voce.offsetHeight;
    if (sopra < copione.scrollTop || sotto > copione.scrollTop + copione.clientHeight) {
      copione.scrollTop = Math.max(0, sopra - copione.clientHeight / 3);
    }
  }

  function mostra(k) {
    if (ultimo < 0) {
      el('conta').textContent = 'no steps recorded';
      return;
    }
    corrente = Math.max(0, Math.min(ultimo, k));
    var passo = passi[corrente];
    el('conta').textContent = 'step ' + corrente + ' of ' + ultimo;
    el('comando').textContent = passo.riga === 0
      ? '(start: the head, made empty by InitLista)'
      : 'line ' + passo.riga + ': ' + passo.comando;
    el('risultato').textContent = passo.risultato === '' ? '(none)' : passo.risultato;
    el('riga-lista').textContent = passo.lista === '' ? '(empty line)' : passo.lista;
    var documento = analizzatore.parseFromString(passo.svg, 'image/svg+xml');
    if (documento.getElementsByTagName('parsererror').length > 0) {
      disegno.textContent = 'This picture could not be read.';
    } else {
      disegno.replaceChildren(document.importNode(documento.documentElement, true));
    }
    cursore.value = String(corrente);
    el('primo').disabled = el('indietro').disabled = corrente === 0;
    el('ultimo').disabled = el('avanti').disabled = corrente === ultimo;
    mostraRiga(passo.riga);
  }

  cursore.max = String(Math.max(0, ultimo));
  cursore.addEventListener('input', function () { mostra(Number(cursore.value)); });
  el('primo').addEventListener('click', function () { mostra(0); });
  el('indietro').addEventListener('click', function () { mostra(corrente - 1); });
  el('avanti').addEventListener('click', function () { mostra(corrente + 1); });
  el('ultimo').addEventListener('click', function () { mostra(ultimo); });

  var tasti = {
    ArrowLeft: function () { return corrente - 1; },
    ArrowRight: function () { return corrente + 1; },
    Home: function () { return 0; },
    End: function () { return ultimo; }
  };
  document.addEventListener('keydown', function (evento) {
    // The slider moves itself with these keys; its input event follows.
    if (evento.target === cursore || evento.altKey || evento.ctrlKey || evento.metaKey ||
        !Object.prototype.hasOwnProperty.call(tasti, evento.key)) {
      return;
    }
    evento.preventDefault();
    mostra(tasti[evento.key]());
  });

  mostra(0);
}());
