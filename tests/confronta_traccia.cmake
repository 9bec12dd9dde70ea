# Runs the demonstration program with no arguments and no standard input, then compares its standard output byte for byte with the expected
# trace and checks that it exits with status 0. The output passes through
# head, which keeps its first mebibyte only, and the run is stopped after 30
# seconds: a demo that loops on a broken list ends with a small file.
#   cmake -DPROGRAMMA=<ListaMain> -DATTESO=<file> -DUSCITA=<file> -DHEAD=<head>
#         -P confronta_traccia.cmake
include(${CMAKE_CURRENT_LIST_DIR}/comune.cmake)
richiedi(PROGRAMMA ATTESO USCITA HEAD)

execute_process(
  COMMAND "${PROGRAMMA}"
  COMMAND "${HEAD}" -c 1048576
  INPUT_FILE /dev/null
  OUTPUT_FILE "${USCITA}"
  RESULTS_VARIABLE stati
  TIMEOUT 30)
if(NOT stati STREQUAL "0;0")
  message(FATAL_ERROR "ListaMain and head exited with '${stati}', expected 0 and 0")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${USCITA}" "${ATTESO}"
  RESULT_VARIABLE diverso
  TIMEOUT 30)
if(diverso)
  file(READ "${USCITA}" avuto LIMIT 4096)
  file(READ "${ATTESO}" voluto)
  message(FATAL_ERROR "The trace differs from ${ATTESO}.\n--- got (at most 4 KiB):\n${avuto}\n--- expected:\n${voluto}")
endif()
