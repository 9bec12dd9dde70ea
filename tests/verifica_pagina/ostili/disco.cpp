// A submission that writes 320 MiB into its scratch folder, in files of
// 40 MiB (each under the bench's bound of a file).
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "lista.h"

namespace {

const bool scritto = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::vector<char> blocco(1 << 20, 'x');
    for (int f = 0; f < 8; ++f) {
        std::ofstream file(std::string(tmp != nullptr ? tmp : "/tmp") + "/pieno" +
                           std::to_string(f));
        for (int i = 0; i < 40 && file; ++i) {
            file.write(blocco.data(), static_cast<std::streamsize>(blocco.size()));
        }
    }
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }
