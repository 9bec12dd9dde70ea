# The arguments of the demonstration: --help and --version answer on the
# standard output with status 0 and run no demo; any other argument is
# refused on the standard error with status 2, as the other programs refuse
# a bad option, and the demo does not run.
#   cmake -DPROGRAMMA=<ListaMain> -P prova_argomenti_main.cmake
include(${CMAKE_CURRENT_LIST_DIR}/comune.cmake)
richiedi(PROGRAMMA)

# caso(<status> <stdout regex> <stderr regex> <argument>...)
function(caso stato_atteso fuori errori)
  execute_process(COMMAND "${PROGRAMMA}" ${ARGN} INPUT_FILE /dev/null
    RESULT_VARIABLE stato OUTPUT_VARIABLE uscita ERROR_VARIABLE errore TIMEOUT 30)
  string(REPLACE ";" " " argomenti "${ARGN}")
  if(NOT stato STREQUAL "${stato_atteso}" OR NOT uscita MATCHES "${fuori}"
     OR NOT errore MATCHES "${errori}")
    message(SEND_ERROR "ListaMain ${argomenti}: status ${stato} (expected ${stato_atteso})\n"
      "stdout:\n${uscita}\nstderr:\n${errore}")
  endif()
endfunction()

set(prova "Try 'ListaMain --help' for more information.\n$")
caso(0 "^Usage: ListaMain \\[OPTION\\]\n.*--version" "^$" --help)
caso(0 "^Usage: ListaMain " "^$" -h)
caso(0 "^ListaMain [0-9]+\\.[0-9]+\\.[0-9]+\n$" "^$" --version)
caso(2 "^$" "^ListaMain: unknown option '--hepl'\n${prova}" --hepl)
caso(2 "^$" "^ListaMain: unknown option '-x'\n${prova}" -x)
caso(2 "^$" "^ListaMain: unexpected argument 'lista'\n${prova}" lista)
caso(2 "^$" "^ListaMain: unexpected argument '-'\n${prova}" -)
caso(2 "^$" "^ListaMain: unexpected argument 'extra'\n${prova}" --help extra)
caso(2 "^$" "^ListaMain: unexpected argument '--help'\n${prova}" --version --help)
