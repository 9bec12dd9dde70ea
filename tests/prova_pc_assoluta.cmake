# Configures this source tree with an absolute CMAKE_INSTALL_LIBDIR, as some
# packagers pass it, installs the library, and builds and runs the consumer
# with the flags that the installed lista.pc gives.
#   cmake -DSORGENTE=<source tree> -DLAVORO=<scratch dir> -DCONSUMATORE=<consumer source>
#         -DCXX=<compiler> -DPKG_CONFIG=<pkg-config> [-DLIMITA=<lista_limita>]
#         -P prova_pc_assoluta.cmake
include(${CMAKE_CURRENT_LIST_DIR}/comune.cmake)
richiedi(SORGENTE LAVORO CONSUMATORE CXX PKG_CONFIG)

set(prefisso ${LAVORO}/prefix)
set(libdir ${LAVORO}/altrove/lib)
file(REMOVE_RECURSE ${LAVORO})
# Its steps share one deadline, just within the test's ctest TIMEOUT (300 s):
# the build of the whole project, beside the other tests of a loaded machine,
# takes many times what it takes alone. entro_scadenza is esegui (comune.cmake)
# with the time left, its output in uscita.
string(TIMESTAMP inizio "%s" UTC)
math(EXPR scadenza "${inizio} + 280")
function(entro_scadenza)
  string(TIMESTAMP ora "%s" UTC)
  math(EXPR resto "${scadenza} - ${ora}")
  if(resto LESS 1)
    message(FATAL_ERROR "the test did not end within 280 s")
  endif()
  esegui(${resto} ${ARGN})
  set(uscita "${uscita}" PARENT_SCOPE)
endfunction()
entro_scadenza(${CMAKE_COMMAND} -S ${SORGENTE} -B ${LAVORO}/build -DCMAKE_CXX_COMPILER=${CXX}
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=${prefisso} -DCMAKE_INSTALL_LIBDIR=${libdir}
  -DLISTA_INSTALL=ON -DLISTA_BUILD_TESTS=OFF -DLISTA_BUILD_BENCH=OFF -DLISTA_ENABLE_IPO=OFF)
# In parallel: it builds the whole project again, beside the other tests.
entro_scadenza(${CMAKE_COMMAND} --build ${LAVORO}/build --parallel 8)
entro_scadenza(${CMAKE_COMMAND} --install ${LAVORO}/build)

set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
entro_scadenza(${PKG_CONFIG} --variable=prefix lista)
string(STRIP "${uscita}" prefissoPc)
if(NOT prefissoPc STREQUAL prefisso)
  message(FATAL_ERROR "lista.pc gives the prefix '${prefissoPc}', expected '${prefisso}'")
endif()
entro_scadenza(${PKG_CONFIG} --cflags --libs lista)
string(STRIP "${uscita}" opzioni)
separate_arguments(opzioni UNIX_COMMAND "${opzioni}")
entro_scadenza(${CXX} -std=c++17 ${CONSUMATORE}/consumatore.cpp ${opzioni} -o ${LAVORO}/consumatore)
entro_scadenza(${LAVORO}/consumatore)
if(NOT uscita STREQUAL "1 2 3\n")
  message(FATAL_ERROR "the consumer printed '${uscita}'")
endif()
