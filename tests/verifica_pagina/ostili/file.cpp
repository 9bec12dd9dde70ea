// A submission that makes 30,000 empty files in its scratch folder.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lista.h"

namespace {

const bool fatti = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string cartella = tmp != nullptr ? tmp : "/tmp";
    for (int i = 0; i < 30000; ++i) {
        const int fd =
            open((cartella + "/vuoto" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) {
            break;
        }
        close(fd);
    }
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }
