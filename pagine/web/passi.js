// What every page of the pictures shares: reading its steps, which the
// program wrote as one zlib stream in base64, and moving between them with
// the buttons First, Back, Next and Last, the slider, and the keys Left,
// Right, Home and End (and any a page adds), wherever the focus is, with
// "step K of M" and a live region that says what the step did. A page
// defines the elements primo, indietro, cursore, avanti, ultimo, conta and
// annuncio, then calls passoPasso.avvia.
var passoPasso = (function () {
  'use strict';

  function el(id) { return document.getElementById(id); }

  // Reads the steps held in the element id, a JSON array written one step a
  // line, as the browser's own DecompressionStream inflates them, and hands
  // each step's line to ogni(riga, k) as soon as it is there, unparsed:
  // JSON.parse(riga) gives the step. So the first step shows at once, and
  // a step costs its parsing only when it is shown. A promise of the count.
  function leggi(id, ogni) {
    if (typeof DecompressionStream === 'undefined' || typeof TextDecoderStream === 'undefined') {
      return Promise.reject(new Error('this browser cannot inflate the steps ' +
        '(it has no DecompressionStream)'));
    }
    var binario = atob(el(id).textContent);
    var byte = new Uint8Array(binario.length);
    for (var i = 0; i < binario.length; ++i) {
      byte[i] = binario.charCodeAt(i);
    }
    var lettore = new Blob([byte]).stream()
      .pipeThrough(new DecompressionStream('deflate'))
      .pipeThrough(new TextDecoderStream()).getReader();
    var resto = '';
    var k = 0;
    function riga(testo) {
      // "[" and "]" open and close the array; a step ends with a comma but
      // the last.
      if (testo === '[' || testo === ']' || testo === '[]' || testo === '') {
        return;
      }
      ogni(testo.charAt(testo.length - 1) === ',' ? testo.slice(0, -1) : testo, k++);
    }
    function leggiAncora() {
      return lettore.read().then(function (pezzo) {
        if (pezzo.done) {
          riga(resto);
          return k;
        }
        var righe = (resto + pezzo.value).split('\n');
        resto = righe.pop();
        righe.forEach(riga);
        return leggiAncora();
      });
    }
    return leggiAncora();
  }

  // True when a key pressed in bersaglio is the control's own: typing in a
  // text field or a list, or moving the slider (whose input event steps).
  function tastoDelControllo(bersaglio, tasto) {
    var nome = bersaglio && bersaglio.tagName;
    if (nome === 'TEXTAREA' || nome === 'SELECT' || (bersaglio && bersaglio.isContentEditable)) {
      return true;
    }
    if (nome !== 'INPUT') {
      return false;
    }
    if (bersaglio.type === 'range') {
      return /^(Arrow|Home$|End$|Page)/.test(tasto);
    }
    return bersaglio.type !== 'checkbox' && bersaglio.type !== 'radio' && bersaglio.type !== 'button';
  }

  // Starts the controls on quanti steps (quanti > 0). mostra(k) shows step k
  // and returns the words that the live region says after "step K of M", or
  // null when step k is not read yet: the page then calls vai(k) again when
  // it is. altriTasti, if given, maps more keys (evento.key) to a function
  // of the event that returns the step to go to, undefined to stay, or null
  // when the key is not the page's after all (it then does what it does). The
  // keys work wherever the focus is, but in a form control that uses them.
  // Returns { vai(k), corrente(), riconta(quanti, k), annuncia(parole) }.
  function avvia(quanti, mostra, altriTasti) {
    var ultimo = quanti - 1;
    var corrente = 0;
    var cursore = el('cursore');
    var pulsanti = {
      primo: el('primo'), indietro: el('indietro'), avanti: el('avanti'), ultimo: el('ultimo')
    };
    // Where focus goes when the control that was used becomes disabled.
    var invece = { primo: 'avanti', indietro: 'avanti', avanti: 'indietro', ultimo: 'indietro' };

    function contaDi(k) { return 'step ' + k + ' of ' + ultimo; }

    function vai(k, usato) {
      corrente = Math.max(0, Math.min(ultimo, k));
      var parole = mostra(corrente);
      var conta = contaDi(corrente);
      el('conta').textContent = parole === null ? conta + ': reading the steps' : conta;
      el('annuncio').textContent = parole === null ? '' : conta + '. ' + parole;
      cursore.value = String(corrente);
      pulsanti.primo.disabled = pulsanti.indietro.disabled = corrente === 0;
      pulsanti.ultimo.disabled = pulsanti.avanti.disabled = corrente === ultimo;
      // A disabled control cannot keep focus: give it to the one that still
      // moves, or to the slider.
      if (usato && pulsanti[usato] && pulsanti[usato].disabled) {
        var altro = pulsanti[invece[usato]];
        (altro.disabled || ultimo === 0 ? cursore : altro).focus();
      }
    }

    // Counts quanti steps from now on, and shows step k of them.
    function riconta(nuovi, k) {
      ultimo = nuovi - 1;
      cursore.max = String(ultimo);
      vai(k);
    }

    // Says parole in the live region after the step's own words, without
    // moving: why a key or a click goes nowhere.
    function annuncia(parole) {
      el('annuncio').textContent = contaDi(corrente) + '. ' + parole;
    }

    cursore.max = String(ultimo);
    cursore.addEventListener('input', function () { vai(Number(cursore.value)); });
    var mete = {
      primo: function () { return 0; },
      indietro: function () { return corrente - 1; },
      avanti: function () { return corrente + 1; },
      ultimo: function () { return ultimo; }
    };
    Object.keys(pulsanti).forEach(function (nome) {
      pulsanti[nome].addEventListener('click', function () { vai(mete[nome](), nome); });
    });
    var tasti = { ArrowLeft: 'indietro', ArrowRight: 'avanti', Home: 'primo', End: 'ultimo' };
    var ha = Object.prototype.hasOwnProperty;
    document.addEventListener('keydown', function (evento) {
      var proprio = ha.call(tasti, evento.key);
      var altro = altriTasti && ha.call(altriTasti, evento.key);
      if ((!proprio && !altro) || evento.altKey || evento.ctrlKey || evento.metaKey ||
          evento.defaultPrevented || tastoDelControllo(evento.target, evento.key)) {
        return;
      }
      if (proprio && evento.shiftKey) {
        // Shift with an arrow scrolls a panel sideways (the picture, wider
        // than the screen), since the arrows alone step.
        var pannello = evento.target;
        if (/^Arrow/.test(evento.key) && pannello.scrollWidth > pannello.clientWidth) {
          evento.preventDefault();
          pannello.scrollLeft += evento.key === 'ArrowLeft' ? -40 : 40;
        }
        return;
      }
      if (proprio) {
        evento.preventDefault();
        var nome = tasti[evento.key];
        vai(mete[nome](), document.activeElement === pulsanti[nome] ? nome : undefined);
        return;
      }
      var meta = altriTasti[evento.key](evento);
      if (meta !== null) {
        evento.preventDefault();
      }
      if (meta !== undefined && meta !== null) {
        vai(meta);
      }
    });
    vai(0);
    return { vai: vai, corrente: function () { return corrente; }, riconta: riconta, annuncia: annuncia };
  }

  return { leggi: leggi, avvia: avvia };
}());
