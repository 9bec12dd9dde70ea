# Writes the web files of a trace's page into a C++ source as byte arrays:
#   cmake -DUSCITA=traccia_risorse.cpp "-DVOCI=Html=a.html;Css=b.css" -P incorpora_traccia.cmake
# gives std::string risorsaTracciaHtml() and so on (traccia_risorse.h). Run
# at build time whenever one of the files changes.
set(testo "// Made by incorpora_traccia.cmake from figure/pagina/ at build time; edit those files.\n")
string(APPEND testo "#include \"traccia_risorse.h\"\n\n#include <cstdint>\n#include <iterator>\n\n")
set(funzioni "")
foreach(voce IN LISTS VOCI)
  string(REPLACE "=" ";" voce "${voce}")
  list(GET voce 0 nome)
  list(GET voce 1 percorso)
  file(READ "${percorso}" byte HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," byte "${byte}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" byte "${byte}")
  string(APPEND testo "namespace {\nconst std::uint8_t byte${nome}[] = {\n${byte}};\n}  // namespace\n\n")
  string(APPEND testo "std::string risorsaTraccia${nome}() {\n")
  string(APPEND testo "    return std::string(std::begin(byte${nome}), std::end(byte${nome}));\n}\n\n")
endforeach()
file(WRITE "${USCITA}.nuovo" "${testo}")
configure_file("${USCITA}.nuovo" "${USCITA}" COPYONLY)
file(REMOVE "${USCITA}.nuovo")
