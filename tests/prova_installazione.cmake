# Installs the build tree into a fresh prefix, then builds and runs the
# consumer project against it, once through find_package and once through
# pkg-config (when pkg-config is installed), and runs the installed demo and
# shell, and at the end uninstalls it. The installed examples must be those
# of the source tree; a learner's program among them builds against the
# installed library, and the shell runs a script among them.
# Builds get two minutes and programs ten seconds, so that a consumer caught
# in a broken list fails the test instead of hanging it, and every command
# runs through lista_limita (LIMITA), which stops it past a mebibyte of
# output, so that such a consumer fails fast without filling the log.
#   cmake -DBUILD=<build dir> -DCONFIG=<config> -DLAVORO=<scratch dir>
#         -DCONSUMATORE=<consumer source> -DCXX=<compiler> -DLIBDIR=<lib dir>
#         -DATTESO=<expected trace> -DLIBRERIA=<library file name>
#         -DLINKER=<file name the linker reads> [-DSONAME=<soname file name>]
#         -DPROGRAMMA=<demo file name> [-DSHELL_PROGRAMMA=<shell file name>]
#         [-DTRACCIA_PROGRAMMA=<ListaTraccia file name> -DTRACCIA_LIBRERIA=<its library file>]
#         [-DVERIFICA_PROGRAMMA=<ListaVerifica file name> -DVERIFICA_BANCO=<its bench's file>]
#         -DLTO=<ON when the library has LTO> -DHEAD=<head>
#         -DESEMPI=<esempi/ of the source> -DESEMPI_ATTESI=<tests/esempi/>
#         -DLIMITA=<lista_limita>
#         -P prova_installazione.cmake
include(${CMAKE_CURRENT_LIST_DIR}/comune.cmake)
richiedi(BUILD CONFIG LAVORO CONSUMATORE CXX LIBDIR ATTESO LIBRERIA LINKER PROGRAMMA LTO HEAD
  ESEMPI ESEMPI_ATTESI LIMITA)

set(prefisso ${LAVORO}/prefix)
file(REMOVE_RECURSE ${LAVORO})
esegui(120 ${CMAKE_COMMAND} --install ${BUILD} --config ${CONFIG} --prefix ${prefisso})
# Its manifest, kept for the uninstall at the end.
configure_file(${BUILD}/install_manifest.txt ${LAVORO}/install_manifest.txt COPYONLY)

# A shared build installs liblista.so.1.0.0, its soname liblista.so.1 and the
# link liblista.so; a static one, liblista.a.
set(installati include/lista/lista.h ${LIBDIR}/${LIBRERIA} ${LIBDIR}/${LINKER} bin/${PROGRAMMA}
  ${LIBDIR}/cmake/lista/lista-config.cmake ${LIBDIR}/cmake/lista/lista-config-version.cmake
  ${LIBDIR}/pkgconfig/lista.pc share/lista/gdb/lista_gdb.py share/lista/gdb/lista_nodi.py)
if(SONAME)
  list(APPEND installati ${LIBDIR}/${SONAME})
endif()
foreach(file ${installati})
  if(NOT EXISTS ${prefisso}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS ${prefisso}/include/lista.h)
  message(FATAL_ERROR "lista.h is installed at the top of include/")
endif()
# The examples, every one of them, as they are in the source tree.
file(GLOB esempi RELATIVE ${ESEMPI} ${ESEMPI}/*)
if(NOT esempi)
  message(FATAL_ERROR "no examples in ${ESEMPI}")
endif()
foreach(esempio ${esempi})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ESEMPI}/${esempio}
      ${prefisso}/share/lista/esempi/${esempio}
    RESULT_VARIABLE diverso TIMEOUT 30)
  if(diverso)
    message(FATAL_ERROR "not installed as in the source: share/lista/esempi/${esempio}")
  endif()
endforeach()

# find_package(lista CONFIG REQUIRED) and lista::lista.
esegui(120 ${CMAKE_COMMAND} -S ${CONSUMATORE} -B ${LAVORO}/cmake
  -DCMAKE_PREFIX_PATH=${prefisso} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG})
esegui(120 ${CMAKE_COMMAND} --build ${LAVORO}/cmake --config ${CONFIG})
esegui(10 ${LAVORO}/cmake/consumatore)
if(NOT uscita STREQUAL "1 2 3\n")
  message(FATAL_ERROR "the consumer printed '${uscita}'")
endif()

# pkg-config, with the flags it gives for the installed tree.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${prefisso}/${LIBDIR}/pkgconfig)
  esegui(10 ${PKG_CONFIG} --cflags --libs lista)
  string(STRIP "${uscita}" opzioni)
  separate_arguments(opzioni UNIX_COMMAND "${opzioni}")
  if(SONAME)
    # pkg-config gives no run path; the consumer carries one to the prefix.
    list(APPEND opzioni -Wl,-rpath,${prefisso}/${LIBDIR})
  endif()
  set(varianti pc)
  if(LTO)
    # The archive holds fat LTO objects: the consumer above linked their
    # machine code; this one, built with -flto by the same compiler, links
    # their LTO bytecode.
    list(APPEND varianti lto)
  endif()
  foreach(variante ${varianti})
    set(extra "")
    if(variante STREQUAL "lto")
      set(extra -O2 -flto)
    endif()
    esegui(120 ${CXX} -std=c++17 ${extra} ${CONSUMATORE}/consumatore.cpp ${opzioni}
      -o ${LAVORO}/consumatore-${variante})
    esegui(10 ${LAVORO}/consumatore-${variante})
    if(NOT uscita STREQUAL "1 2 3\n")
      message(FATAL_ERROR "the ${variante} consumer printed '${uscita}'")
    endif()
  endforeach()
  # A learner's program from the installed examples, built as the learner
  # would build it, with its #include "lista.h".
  esegui(120 ${CXX} -std=c++17 ${prefisso}/share/lista/esempi/ribalta_ricorsivo.cpp ${opzioni}
    -o ${LAVORO}/ribalta_ricorsivo)
  esegui(10 ${LAVORO}/ribalta_ricorsivo)
  file(READ ${ESEMPI_ATTESI}/ribalta_ricorsivo.atteso atteso_esempio)
  if(NOT uscita STREQUAL atteso_esempio)
    message(FATAL_ERROR "the installed ribalta_ricorsivo.cpp printed '${uscita}'")
  endif()
else()
  message(STATUS "pkg-config not found: the lista.pc check is skipped")
endif()

# The installed demonstration program, which must find a shared library
# through its own run path. Its output is capped as in the trace test.
execute_process(COMMAND ${prefisso}/bin/${PROGRAMMA} COMMAND ${HEAD} -c 1048576
  OUTPUT_FILE ${LAVORO}/ListaMain.out RESULTS_VARIABLE stato TIMEOUT 10)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${LAVORO}/ListaMain.out ${ATTESO}
  RESULT_VARIABLE diverso TIMEOUT 30)
if(NOT stato STREQUAL "0;0" OR diverso)
  message(FATAL_ERROR "the installed ListaMain did not print the expected trace")
endif()

# The installed shell, which finds a shared library the same way.
if(DEFINED SHELL_PROGRAMMA)
  esegui(10 ${prefisso}/bin/${SHELL_PROGRAMMA} --version)
  if(NOT uscita MATCHES "^ListaShell ")
    message(FATAL_ERROR "the installed ListaShell printed '${uscita}'")
  endif()
  # It runs an installed example script.
  esegui(10 ${prefisso}/bin/${SHELL_PROGRAMMA} ${prefisso}/share/lista/esempi/ribalta.lista)
  file(READ ${ESEMPI_ATTESI}/ribalta.atteso atteso_esempio)
  if(NOT uscita STREQUAL atteso_esempio)
    message(FATAL_ERROR "the installed ListaShell ran the installed ribalta.lista as '${uscita}'")
  endif()
endif()

# The tracing build of the library, through the CMake package and pkg-config.
if(DEFINED TRACCIA_PROGRAMMA)
  esegui(10 ${LAVORO}/cmake/consumatore_traccia)
  if(NOT uscita STREQUAL "1 2 3\n")
    message(FATAL_ERROR "the consumer of lista::traccia printed '${uscita}'")
  endif()
  if(PKG_CONFIG)
    esegui(10 ${PKG_CONFIG} --cflags --libs lista-traccia)
    string(STRIP "${uscita}" opzioni)
    separate_arguments(opzioni UNIX_COMMAND "${opzioni}")
    esegui(120 ${CXX} -std=c++17 -g -O0 ${CONSUMATORE}/consumatore.cpp ${opzioni}
      -o ${LAVORO}/consumatore-traccia-pc)
    esegui(10 ${LAVORO}/consumatore-traccia-pc)
    if(NOT uscita STREQUAL "1 2 3\n")
      message(FATAL_ERROR "the lista-traccia.pc consumer printed '${uscita}'")
    endif()
  endif()
endif()

# The installed checker, from a copy of the tree moved elsewhere: it finds
# the header and its bench relative to itself, and checks the installed
# learner's file of the examples.
if(DEFINED VERIFICA_PROGRAMMA)
  foreach(file bin/${VERIFICA_PROGRAMMA} ${LIBDIR}/lista/${VERIFICA_BANCO})
    if(NOT EXISTS ${prefisso}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  set(spostato_verifica ${LAVORO}/spostato_verifica)
  file(COPY ${prefisso}/ DESTINATION ${spostato_verifica})
  file(MAKE_DIRECTORY ${LAVORO}/verifica)
  set(ENV{LISTA_VERIFICA_TEMPI} 1)
  execute_process(COMMAND ${LIMITA} ${spostato_verifica}/bin/${VERIFICA_PROGRAMMA} --json esito.json
      --html pagina.html ${spostato_verifica}/share/lista/esempi/mie_funzioni.cpp
    WORKING_DIRECTORY ${LAVORO}/verifica RESULT_VARIABLE stato OUTPUT_VARIABLE uscita
    ERROR_VARIABLE uscita TIMEOUT 120)
  if(NOT stato STREQUAL "1" OR NOT uscita MATCHES "InsTesta is right" OR
     NOT uscita MATCHES "InsPos is wrong")
    message(FATAL_ERROR "the moved ListaVerifica ended with ${stato}:\n${uscita}")
  endif()
  if(NOT uscita MATCHES "banco ${spostato_verifica}/${LIBDIR}/lista/${VERIFICA_BANCO}\n")
    message(FATAL_ERROR "the moved ListaVerifica did not link its own bench:\n${uscita}")
  endif()
  # Its page traces the wrong functions with the tracer and the tracing
  # library beside it, or says that gdb cannot (never that they are missing).
  file(READ ${LAVORO}/verifica/pagina.html pagina)
  if(pagina MATCHES "was not found" OR NOT (pagina MATCHES "<iframe class=\"traccia\"" OR
                                            pagina MATCHES "No trace: [^<]*gdb"))
    string(REGEX MATCH "No trace: [^<]*" motivo "${pagina}")
    message(FATAL_ERROR "the moved ListaVerifica's page has no trace: ${motivo}")
  endif()
  unset(ENV{LISTA_VERIFICA_TEMPI})
  file(REMOVE_RECURSE ${spostato_verifica})
endif()

# The installed tracer, from a copy of the tree moved elsewhere: it finds its
# Python side, the header and lista_traccia relative to itself, and traces a
# program (skipped where gdb is missing or may not trace).
if(DEFINED TRACCIA_PROGRAMMA)
  foreach(file share/lista/gdb/traccia/lista_traccia.py share/lista/gdb/traccia/traccia_corsa.py
          share/lista/gdb/traccia/traccia_mappa.py share/lista/gdb/traccia/traccia_memoria.py
          share/lista/gdb/traccia/traccia_valori.py share/lista/gdb/traccia/traccia_scrittore.py
          share/lista/gdb/traccia/traccia_nodi.py share/lista/gdb/traccia/traccia_errori.py
          share/lista/gdb/traccia/traccia_blocchi.py
          share/lista/traccia/lista.cpp
          ${LIBDIR}/${TRACCIA_LIBRERIA} ${LIBDIR}/pkgconfig/lista-traccia.pc)
    if(NOT EXISTS ${prefisso}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  set(spostato ${LAVORO}/spostato)
  file(COPY ${prefisso}/ DESTINATION ${spostato})
  file(REMOVE_RECURSE ${prefisso})
  file(WRITE ${LAVORO}/traccia/prova.cpp
    "#include <lista.h>\nint main() {\n    NodoLista* lista;\n    InitLista(lista);\n"
    "    InsTesta(lista, 4);\n    DelTesta(lista);\n    return 3;\n}\n")
  execute_process(COMMAND ${LIMITA} ${spostato}/bin/${TRACCIA_PROGRAMMA} --json prova.jsonl prova.cpp
    WORKING_DIRECTORY ${LAVORO}/traccia RESULT_VARIABLE stato OUTPUT_VARIABLE uscita
    ERROR_VARIABLE uscita TIMEOUT 120)
  if(stato STREQUAL "2" AND uscita MATCHES "ptrace|gdb not found")
    message(STATUS "the installed ListaTraccia cannot trace here: ${uscita}")
  elseif(NOT stato STREQUAL "3")
    message(FATAL_ERROR "the moved ListaTraccia ended with ${stato}:\n${uscita}")
  else()
    file(READ ${LAVORO}/traccia/prova.jsonl traccia)
    if(NOT traccia MATCHES "\"funzione\":\"DelTesta\"" OR
       NOT traccia MATCHES "\"fine\":\"uscito\",\"stato\":3")
      message(FATAL_ERROR "the moved ListaTraccia wrote:\n${traccia}")
    endif()
  endif()
endif()

# The uninstall (the uninstall target's script) removes every file and the
# project's own folders, and leaves only the prefix's shared ones, empty.
esegui(120 ${CMAKE_COMMAND} -DMANIFESTO=${LAVORO}/install_manifest.txt
  -P ${CMAKE_CURRENT_LIST_DIR}/../cmake/disinstalla.cmake)
file(GLOB_RECURSE rimasti LIST_DIRECTORIES true RELATIVE ${prefisso} ${prefisso}/*)
foreach(rimasto IN LISTS rimasti)
  if(NOT IS_DIRECTORY ${prefisso}/${rimasto} OR rimasto MATCHES "(^|/)lista(/|$)")
    message(FATAL_ERROR "the uninstall left ${rimasto}; all that is left:\n${rimasti}")
  endif()
endforeach()
