# Writes the page's web files into a C++ source as byte arrays, so that
# ListaShell carries them: cmake -DUSCITA=risorse.cpp -DHTML=... -DCSS=...
# -DJS=... -DDISEGNO=... -P incorpora.cmake. Run at build time whenever one
# of the files changes.
set(testo "// Made by incorpora.cmake from figure/pagina/ at build time; edit those files.\n")
string(APPEND testo "#include \"risorse.h\"\n\n#include <cstdint>\n#include <iterator>\n\n")
string(APPEND testo "namespace {\n")
foreach(nome IN ITEMS HTML CSS JS DISEGNO)
  file(READ "${${nome}}" byte HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," byte "${byte}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" byte "${byte}")
  string(APPEND testo "const std::uint8_t byte${nome}[] = {\n${byte}};\n")
endforeach()
string(APPEND testo "}  // namespace\n\n")
foreach(coppia IN ITEMS "PaginaHtml:HTML" "PaginaCss:CSS" "PaginaJs:JS" "DisegnoCss:DISEGNO")
  string(REPLACE ":" ";" coppia "${coppia}")
  list(GET coppia 0 funzione)
  list(GET coppia 1 nome)
  string(APPEND testo "std::string risorsa${funzione}() {\n")
  string(APPEND testo "    return std::string(std::begin(byte${nome}), std::end(byte${nome}));\n}\n")
endforeach()
file(WRITE "${USCITA}" "${testo}")
