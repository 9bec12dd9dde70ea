# ListaTraccia's speed against its floor: gdb with the same breakpoints and
# callbacks that record nothing, on the same program (traccia_velocita.py).
add_executable(lista_traccia_programma traccia_programma.cpp)
target_link_libraries(lista_traccia_programma PRIVATE lista::traccia)
target_compile_options(lista_traccia_programma PRIVATE -O0 -g)
set_target_properties(lista_traccia_programma PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
lista_common_options(lista_traccia_programma NO_SANITIZE)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND LISTA_BUILD_TESTS AND NOT LISTA_SANITIZE)
  # A smoke run, one round: it asserts no timing (77 where gdb cannot trace).
  add_test(NAME lista_traccia_velocita.smoke
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/traccia_velocita.py
      $<TARGET_FILE:ListaTraccia> $<TARGET_FILE:lista_traccia_programma> 1
      ${CMAKE_CURRENT_BINARY_DIR}/traccia_velocita)
  # ListaTraccia's work folder goes under the build tree too.
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tmp)
  set_tests_properties(lista_traccia_velocita.smoke PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77
    ENVIRONMENT TMPDIR=${CMAKE_CURRENT_BINARY_DIR}/tmp)
endif()

# The cost of drawing a trace already recorded (traccia_pagina.py measures
# the whole run).
if(TARGET lista_leggi_traccia)
  add_executable(lista_traccia_lettura traccia_lettura.cpp)
  target_link_libraries(lista_traccia_lettura PRIVATE lista_leggi_traccia lista_pagine)
  lista_common_options(lista_traccia_lettura)
  lista_optimise(lista_traccia_lettura)
  # How the page grows with the trace, on traces written without gdb
  # (traccia_crescita.py): a smoke run on short ones, asserting no timing.
  if(Python3_Interpreter_FOUND AND LISTA_BUILD_TESTS)
    add_test(NAME lista_traccia_crescita.smoke
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/traccia_crescita.py
        $<TARGET_FILE:lista_traccia_lettura> ${CMAKE_CURRENT_BINARY_DIR}/traccia_crescita 5 50)
    set_tests_properties(lista_traccia_crescita.smoke PROPERTIES TIMEOUT 120)
  endif()
endif()
