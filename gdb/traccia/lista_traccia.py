# The gdb side of ListaTraccia: runs a program under gdb and writes, one JSON
# object a line, every step of it in the traced sources (the learner's files
# and the library's lista.cpp): the line about to run, the frames of the
# traced functions with their variables, every node the program allocated,
# and the program's output. See doc/traccia.md for the format.
#
# ListaTraccia runs it as
#   gdb -nx -batch -q -ex "python LISTA_TRACCIA_CONFIG = 'config.json'" -x lista_traccia.py
# where config.json, which the launcher writes, says what to run and trace.
# The work is done by the modules beside this script, each with one job:
#   traccia_corsa      running it: breakpoints, signals, limits, the run
#   traccia_mappa      the map of the program: files, functions, lines, calls
#   traccia_memoria    memory: registers, node types, allocations, frees, nodes
#   traccia_nodi       the nodes' books: ids, reachability, records (no gdb)
#   traccia_valori     values: frames, variables, formatting
#   traccia_scrittore  the record writer

import os
import sys
import traceback

# The modules are found beside this script, and what a node type is in the
# folder above, the gdb printer's: gdb/traccia and gdb in the source tree,
# share/lista/gdb/traccia and share/lista/gdb installed. No bytecode is
# written there.
sys.dont_write_bytecode = True
_QUI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(_QUI))
sys.path.insert(0, _QUI)

import traccia_corsa  # noqa: E402

try:
    if os.environ.get("LISTA_TRACCIA_PROFILO"):
        import cProfile
        cProfile.run("traccia_corsa.esegui(LISTA_TRACCIA_CONFIG)",
                     os.environ["LISTA_TRACCIA_PROFILO"])
    else:
        traccia_corsa.esegui(globals().get("LISTA_TRACCIA_CONFIG"))
except Exception:  # noqa: BLE001 - report any fault, then let gdb end
    sys.stderr.write("ListaTraccia: internal error in the gdb side:\n" + traceback.format_exc())
    try:
        traccia_corsa.scrivi_json(traccia_corsa.leggi_configurazione(
            globals().get("LISTA_TRACCIA_CONFIG"))["esito"],
            {"errore": "internal error in the gdb side"})
    except Exception:  # noqa: BLE001
        pass
