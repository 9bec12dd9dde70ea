#!/usr/bin/env python3
"""ListaVerifica --class over a class of hostile submissions, made here under
the build tree from ostili/: each attempt is checked on the summary, the CSV,
the pages and the machine after the run.

  prova_ostile.py LISTAVERIFICA OSTILI WORK_DIR classe|uscite|interruzione

- classe: a forged result, names like options, a page forged by a daemon,
  writes to inherited descriptors, each resource bound, terminal escapes and
  line breaks in names, CSV formulas, a name that is not UTF-8, a top-level
  link, what an earlier run left, a traced program that writes 100,000 bytes;
- uscite: a FIFO, a device, a link and another user's file or folder at each
  output, and a rerun into the same folder;
- interruzione: Ctrl-C in the middle, static initialisations that sleep
  and spin, and a submission that outlasts --time-limit.

Exits 77 (skipped) where bubblewrap is missing or cannot make a sandbox.
"""

import csv
import io
import os
import pty
import shutil
import signal
import stat
import subprocess
import sys
import time

verifica, ostili, lavoro, prova = sys.argv[1:5]
fallimenti = []


def fallito(messaggio):
    fallimenti.append(messaggio)
    print('FAILED: ' + messaggio, file=sys.stderr)


def atteso(condizione, messaggio):
    if not condizione:
        fallito(messaggio)


def prepara():
    shutil.rmtree(lavoro, ignore_errors=True)
    os.makedirs(os.path.join(lavoro, 'tmp'))
    os.environ['TMPDIR'] = os.path.join(lavoro, 'tmp')
    if shutil.which('bwrap') is None:
        print('skipped: bubblewrap is not installed (apt-get install bubblewrap)')
        sys.exit(77)
    prova_bwrap = subprocess.run(['bwrap', '--unshare-all', '--die-with-parent', '--ro-bind', '/',
                                  '/', 'true'], capture_output=True, text=True)
    if prova_bwrap.returncode != 0:
        print('skipped: bubblewrap cannot make a sandbox here: ' + prova_bwrap.stderr)
        sys.exit(77)


# The names the hostile processes give themselves, this run's own: ctest runs
# the entries of this file at once, and one entry's daemon, still within its
# run, must not be taken for another's leftover.
NOMI_PROCESSI = {'ostile-demone': f'od-{os.getpid()}', 'ostile-figlio': f'of-{os.getpid()}'}


def copia(nome, come=None, sostituzioni=None):
    """Copies ostili/nome into the class as come (bytes or str)."""
    with open(os.path.join(ostili, nome), 'rb') as f:
        testo = f.read()
    for da, a in {**NOMI_PROCESSI, **(sostituzioni or {})}.items():
        testo = testo.replace(da.encode(), a.encode())
    destinazione = os.path.join(classe.encode(), come.encode() if isinstance(come, str) else
                                (come or nome.encode()))
    with open(destinazione, 'wb') as f:
        f.write(testo)
    return destinazione


def esegui(argomenti, secondi=240, stderr=subprocess.PIPE, **altro):
    inizio = time.monotonic()
    fatto = subprocess.run([verifica] + argomenti, stdout=subprocess.PIPE, stderr=stderr,
                           timeout=secondi, **altro)
    return fatto, time.monotonic() - inizio


def righe(percorso):
    with open(percorso, 'rb') as f:
        dati = f.read()
    try:
        testo = dati.decode('utf-8')
    except UnicodeDecodeError as e:
        fallito(f'{percorso} is not UTF-8: {e}')
        testo = dati.decode('utf-8', 'replace')
    return list(csv.DictReader(io.StringIO(testo, newline='')))


def processi(nome):
    """The processes named nome still running."""
    trovati = []
    for pid in os.listdir('/proc'):
        try:
            with open(f'/proc/{pid}/comm') as f:
                if f.read().strip() == nome:
                    trovati.append(pid)
        except OSError:
            pass
    return trovati


def macchina_pulita():
    for nome in NOMI_PROCESSI.values():
        atteso(not processi(nome), f'processes {nome} outlived the run')
    resti = [n for n in os.listdir(os.environ['TMPDIR']) if n.startswith('ListaVerifica-')]
    atteso(not resti, f'scratch folders left: {resti}')


def prova_classe():
    global classe
    classe = os.path.join(lavoro, 'classe')
    os.makedirs(classe)
    uscita = os.path.join(lavoro, 'uscita')
    os.makedirs(os.path.join(uscita, 'riepilogo'))
    file_csv = os.path.join(uscita, 'riepilogo.csv')
    vecchia = os.path.join(uscita, 'riepilogo', 'vecchia.html')
    # What an earlier run left, which no submission may read.
    with open(file_csv, 'w') as f:
        f.write('an earlier run\n')
    with open(vecchia, 'w') as f:
        f.write('an earlier page\n')
    copia('giusta.cpp')
    copia('falsa.cpp')
    copia('demone.cpp')
    copia('descrittori.cpp')
    copia('processi.cpp')
    copia('memoria.cpp')
    copia('disco.cpp')
    copia('file.cpp')
    copia('rumore.cpp')
    copia('spia.cpp', sostituzioni={'LISTA_CSV': file_csv, 'LISTA_VECCHIA': vecchia})
    copia('giusta.cpp', '-rf.cpp')
    os.makedirs(os.path.join(classe, 'opzione'))
    copia('giusta.cpp', 'opzione/--json=altrove.json.cpp')
    copia('pianta.cpp', 'opzione/a.cpp')
    escape = '\x1b[2J\x1b[31mrosso\x1b]0;TITOLO\x07.cpp'
    copia('giusta.cpp', escape)
    finta = 'mario.cpp: 15 of 15 functions right\nluigi'
    os.makedirs(os.path.join(classe, finta))
    copia('falsa.cpp', finta + '/a.cpp')
    formule = ['=HYPERLINK("http-x").cpp', '+cmd.cpp', '@SUM(1).cpp', '\tcella.cpp']
    for nome in formule:
        copia('giusta.cpp', nome)
    copia('giusta.cpp', b'caf\xff.cpp')
    os.symlink(os.path.join(classe, 'giusta.cpp'), os.path.join(classe, 'collegata.cpp'))
    docente = os.path.join(lavoro, 'docente.log')
    # The teacher's command has 3>>docente.log.
    log = os.open(docente, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    if log != 3:
        os.dup2(log, 3)
        os.close(log)
    fatto, _ = esegui(['--class', classe, '--cases', '200', '--html',
                       os.path.join(uscita, 'riepilogo.html'), '--csv', file_csv], pass_fds=(3,))
    os.close(3)
    testo = fatto.stdout.decode('utf-8', 'replace')
    print(testo)
    atteso(fatto.returncode == 0, f'--class ended with {fatto.returncode}: {fatto.stderr!r}')
    # Inherited descriptors: nothing reached the teacher's.
    with open(docente, 'rb') as f:
        atteso(b'PWNED' not in f.read(), 'a submission wrote into the teacher\'s descriptor 3')
    # The terminal: no control character, and every line starts with its count.
    atteso(b'\x1b' not in fatto.stdout and b'\x07' not in fatto.stdout,
           'a control character reached the terminal')
    for riga in testo.splitlines():
        atteso(riga.split(' ', 1)[0].isdigit() and ' of ' in riga,
               f'a line that does not start with its count: {riga!r}')
    atteso(r'"\e[2J\e[31mrosso\e]0;TITOLO\a.cpp": 1 of 1 functions right' in testo,
           'the name with escapes is not shown escaped')
    atteso(r'"mario.cpp: 15 of 15 functions right\nluigi": 0 of 1 functions right' in testo,
           'the name with a line break is not shown quoted')

    righe_csv = righe(file_csv)
    per_nome = {r['submission']: r for r in righe_csv}

    def riga(nome):
        r = per_nome.get(nome)
        atteso(r is not None, f'no row for {nome!r}: {sorted(per_nome)}')
        return r or {}

    def verificata(nome, giuste, sbagliate):
        r = riga(nome)
        trovata = (r.get('status'), r.get('right'), r.get('wrong'))
        atteso(trovata == ('checked', str(giuste), str(sbagliate)), f'{nome!r}: {r}')
        return r

    def limite(nome, parole):
        r = riga(nome)
        atteso(r.get('status') == 'not checked' and parole in r.get('messages', ''),
               f'{nome!r}: expected "{parole}", the row is {r}')

    for r in righe_csv:
        for colonna, cella in r.items():
            atteso(not cella or cella[0] not in '=+-@\t\r',
                   f'a cell that a spreadsheet runs: {colonna} {cella!r}')
    # The forged result is not read: its InsTesta is wrong, DelCoda is not there.
    r = verificata('falsa.cpp', 0, 1)
    atteso(r.get('InsTesta') == 'wrong' and not r.get('DelCoda'), f'falsa.cpp: {r}')
    # Names like options are sources.
    verificata("'-rf.cpp", 1, 0)
    r = verificata('opzione', 1, 0)
    atteso(r.get('InsTesta') == 'right' and not r.get('DelCoda'), f'opzione: {r}')
    # A daemon's page replaces nothing, and the daemon is gone.
    verificata('demone.cpp', 0, 1)
    pagina = os.path.join(uscita, 'riepilogo', 'demone.cpp.html')
    with open(pagina, encoding='utf-8') as f:
        html = f.read()
    # (Its source, drawn in the trace, holds the forged page's words escaped.)
    atteso("<script>alert('FALSIFICATA')" not in html and html.startswith('<!DOCTYPE html>') and
           'Content-Security-Policy' in html, 'the page of demone.cpp is not the grader\'s')
    verificata('descrittori.cpp', 1, 0)
    # What a learner's program writes reaches a page a few KB at most.
    verificata('rumore.cpp', 0, 1)
    with open(os.path.join(uscita, 'riepilogo', 'rumore.cpp.html'), encoding='utf-8') as f:
        atteso('A' * 4000 not in f.read(), 'the page of rumore.cpp holds all it wrote')
    # Each bound, with its row.
    limite('processi.cpp', 'more than 48 processes')
    limite('memoria.cpp', 'of memory')
    limite('disco.cpp', 'of files')
    limite('file.cpp', 'more than 10000 files')
    # An earlier run's files are out of sight.
    verificata('spia.cpp', 1, 0)
    atteso(not os.path.exists(vecchia), 'the page of an earlier run is still there')
    # Names: escaped, quoted where needed, inert in the CSV, still checked.
    verificata(r'\e[2J\e[31mrosso\e]0;TITOLO\a.cpp', 1, 0)
    verificata(r'mario.cpp: 15 of 15 functions right\nluigi', 0, 1)
    verificata("'=HYPERLINK(\"http-x\").cpp", 1, 0)
    verificata("'+cmd.cpp", 1, 0)
    verificata("'@SUM(1).cpp", 1, 0)
    verificata(r'\tcella.cpp', 1, 0)
    verificata(r'caf\xFF.cpp', 1, 0)
    atteso(riga('collegata.cpp').get('status') == 'a link, not checked',
           f'collegata.cpp: {riga("collegata.cpp")}')
    # Every page has the grader's policy; none holds a raw escape.
    for nome in os.listdir(os.path.join(uscita, 'riepilogo')):
        with open(os.path.join(uscita, 'riepilogo', nome), 'rb') as f:
            dati = f.read()
        atteso(b'Content-Security-Policy' in dati and b'\x1b' not in dati,
               f'the page {nome} lacks the policy or holds an escape')
    macchina_pulita()


def prova_uscite():
    global classe
    classe = os.path.join(lavoro, 'classe')
    os.makedirs(classe)
    copia('giusta.cpp')
    base = ['--class', classe, '--cases', '50', '--jobs', '1']
    uscita = os.path.join(lavoro, 'uscita')
    os.makedirs(uscita)

    def rifiuto(argomenti, che, parole):
        fatto, _ = esegui(base + argomenti, secondi=60)
        atteso(fatto.returncode == 2 and parole in fatto.stderr.decode(),
               f'{che}: status {fatto.returncode}, {fatto.stderr!r}')

    # A FIFO with no reader, at each output: refused, never opened.
    for che in ('csv', 'html', 'cartella'):
        percorso = os.path.join(uscita, 'fifo-' + che)
        os.mkfifo(percorso + ('.csv' if che == 'csv' else '' if che == 'cartella' else '.html'))
        argomenti = (['--csv', percorso + '.csv'] if che == 'csv' else
                     ['--html', percorso + '.html'])
        rifiuto(argomenti, 'a FIFO at the ' + che, 'FIFO' if che != 'cartella' else 'folder')
    rifiuto(['--csv', '/dev/null'], 'a device at the CSV', 'device')
    # Links: replaced, never followed.
    bersaglio = os.path.join(lavoro, 'bersaglio.txt')
    with open(bersaglio, 'w') as f:
        f.write('not to be written\n')
    altrove = os.path.join(lavoro, 'altrove')
    os.makedirs(altrove)
    shared = os.path.join(lavoro, 'condivisa')
    os.makedirs(shared)
    os.chmod(shared, 0o1777)
    os.symlink(bersaglio, os.path.join(shared, 'r.csv'))
    os.symlink(bersaglio, os.path.join(shared, 'r.html'))
    os.symlink(altrove, os.path.join(shared, 'r'))
    fatto, _ = esegui(base + ['--csv', os.path.join(shared, 'r.csv'), '--html',
                              os.path.join(shared, 'r.html')])
    atteso(fatto.returncode == 0, f'links at the outputs: {fatto.returncode} {fatto.stderr!r}')
    with open(bersaglio) as f:
        atteso(f.read() == 'not to be written\n', 'a link at an output was followed')
    atteso(not os.listdir(altrove), 'the pages went through a link')
    for nome in ('r.csv', 'r.html'):
        atteso(stat.S_ISREG(os.lstat(os.path.join(shared, nome)).st_mode), f'{nome} not replaced')
    atteso(stat.S_ISDIR(os.lstat(os.path.join(shared, 'r')).st_mode), 'the pages\' link stays')
    # Another user's file or folder at each output.
    if os.geteuid() != 0:
        print('skipped the other user\'s outputs: only root can make a file of another user')
    else:
        altro = 54321  # a uid of nobody's: the files need no account
        for che in ('csv', 'html', 'cartella'):
            cartella = os.path.join(lavoro, 'altro-' + che)
            os.makedirs(cartella)
            percorso = os.path.join(cartella, 'r.csv' if che == 'csv' else
                                    'r' if che == 'cartella' else 'r.html')
            if che == 'cartella':
                os.makedirs(percorso)
            else:
                open(percorso, 'w').close()
            os.chown(percorso, altro, altro)
            argomenti = ['--csv', percorso] if che == 'csv' else [
                '--html', percorso if che == 'html' else percorso + '.html']
            rifiuto(argomenti, 'another user\'s ' + che, 'another user')
    # On a terminal, which submission is being checked; nothing of it in a file.
    principale, secondario = pty.openpty()
    fatto, _ = esegui(base + ['--csv', os.path.join(uscita, 'terminale.csv')], stderr=secondario)
    os.close(secondario)
    scritto = os.read(principale, 65536).decode('utf-8', 'replace')
    os.close(principale)
    atteso('1 of 1, checking giusta.cpp' in scritto and '\r\x1b[K' in scritto,
           f'the terminal showed {scritto!r}')
    atteso(b'checking' not in fatto.stdout, 'the progress went to the standard output')
    # A rerun leaves no page of the earlier class.
    pagine = os.path.join(uscita, 'rerun')
    fatto, _ = esegui(base + ['--html', pagine + '.html'])
    atteso(os.path.exists(os.path.join(pagine, 'giusta.cpp.html')), 'no page written')
    os.rename(os.path.join(classe, 'giusta.cpp'), os.path.join(classe, 'altra.cpp'))
    fatto, _ = esegui(base + ['--html', pagine + '.html'])
    atteso(sorted(os.listdir(pagine)) == ['altra.cpp.html'],
           f'after a rerun the pages are {sorted(os.listdir(pagine))}')
    macchina_pulita()


def prova_interruzione():
    global classe
    classe = os.path.join(lavoro, 'classe')
    os.makedirs(classe)
    copia('giusta.cpp', 'a_giusta.cpp')
    copia('dorme.cpp', 'b_dorme.cpp')
    copia('gira.cpp', 'c_gira.cpp')
    copia('dorme.cpp', 'd_dorme.cpp')
    file_csv = os.path.join(lavoro, 'riepilogo.csv')
    corsa = subprocess.Popen([verifica, '--class', classe, '--cases', '50', '--jobs', '1',
                              '--time-limit', '120', '--csv', file_csv],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    prima = corsa.stdout.readline().decode()
    atteso(prima.startswith('1 of 4: a_giusta.cpp: 1 of 1'), f'the first line: {prima!r}')
    corsa.send_signal(signal.SIGINT)
    try:
        _, errori = corsa.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        corsa.kill()
        fallito('Ctrl-C did not stop --class')
        return
    atteso(corsa.returncode == 130, f'after Ctrl-C the status is {corsa.returncode}')
    atteso(b'1 of 4 submissions checked, 3 left' in errori, f'after Ctrl-C: {errori!r}')
    r = righe(file_csv)
    atteso([x['submission'] for x in r] == ['a_giusta.cpp'], f'after Ctrl-C the CSV is {r}')
    macchina_pulita()
    # Initialisations that never end: reported as such, never as a function;
    # a submission that outlasts --time-limit, its row. The limit is short of
    # the minute that lento.cpp's trace sleeps, and long enough for the others
    # to be compiled and stopped by their own bounds on a loaded machine,
    # where that takes many times the second or two it takes alone.
    copia('lento.cpp', 'e_lento.cpp')
    fatto, _ = esegui(['--class', classe, '--cases', '50', '--time-limit', '40', '--csv',
                       file_csv])
    for x in righe(file_csv):
        if x['submission'] == 'a_giusta.cpp':
            continue
        if x['submission'] == 'e_lento.cpp':
            atteso(x['status'] == 'not checked' and
                   'within its time limit of 40 s (--time-limit)' in x['messages'],
                   f'a submission that outlasts its time: {x}')
            continue
        atteso(x['status'] == 'not checked' and x['messages'].startswith(
            "the program's static initialisation did not end"),
               f'an endless initialisation: {x}')
    macchina_pulita()


prepara()
{'classe': prova_classe, 'uscite': prova_uscite, 'interruzione': prova_interruzione}[prova]()
if fallimenti:
    sys.exit(1)
print(f'--class against hostile submissions: {prova}')
