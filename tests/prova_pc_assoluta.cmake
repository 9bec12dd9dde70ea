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
esegui(120 ${CMAKE_COMMAND} -S ${SORGENTE} -B ${LAVORO}/build -DCMAKE_CXX_COMPILER=${CXX}
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=${prefisso} -DCMAKE_INSTALL_LIBDIR=${libdir}
  -DLISTA_INSTALL=ON -DLISTA_BUILD_TESTS=OFF -DLISTA_BUILD_BENCH=OFF -DLISTA_ENABLE_IPO=OFF)
# In parallel: it builds the whole project again, beside the other tests.
esegui(120 ${CMAKE_COMMAND} --build ${LAVORO}/build --parallel 8)
esegui(120 ${CMAKE_COMMAND} --install ${LAVORO}/build)

set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
esegui(10 ${PKG_CONFIG} --variable=prefix lista)
string(STRIP "${uscita}" prefissoPc)
if(NOT prefissoPc STREQUAL prefisso)
  message(FATAL_ERROR "lista.pc gives the prefix '${prefissoPc}', expected '${prefisso}'")
endif()
esegui(10 ${PKG_CONFIG} --cflags --libs lista)
string(STRIP "${uscita}" opzioni)
separate_arguments(opzioni UNIX_COMMAND "${opzioni}")
esegui(120 ${CXX} -std=c++17 ${CONSUMATORE}/consumatore.cpp ${opzioni} -o ${LAVORO}/consumatore)
esegui(10 ${LAVORO}/consumatore)
if(NOT uscita STREQUAL "1 2 3\n")
  message(FATAL_ERROR "the consumer printed '${uscita}'")
endif()
