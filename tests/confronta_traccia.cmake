# Runs the demonstration program with arguments it must ignore and no standard
# input, then compares its standard output byte for byte with the expected
# trace and checks that it exits with status 0.
#   cmake -DPROGRAMMA=<ListaMain> -DATTESO=<file> -DUSCITA=<file> -P confronta_traccia.cmake
foreach(var PROGRAMMA ATTESO USCITA)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND "${PROGRAMMA}" --help extra arguments
  INPUT_FILE /dev/null
  OUTPUT_FILE "${USCITA}"
  RESULT_VARIABLE stato)
if(NOT stato STREQUAL "0")
  message(FATAL_ERROR "ListaMain exited with '${stato}', expected 0")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${USCITA}" "${ATTESO}"
  RESULT_VARIABLE diverso)
if(diverso)
  file(READ "${USCITA}" avuto)
  file(READ "${ATTESO}" voluto)
  message(FATAL_ERROR "The trace differs from ${ATTESO}.\n--- got:\n${avuto}\n--- expected:\n${voluto}")
endif()
