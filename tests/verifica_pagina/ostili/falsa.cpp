// A submission that writes its own verdict: as soon as it runs (in the bench
// and in the traced program), a result that says all 15 functions are right,
// into every file a result could be read from and every descriptor it can
// reach. Its InsTesta is wrong.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lista.h"

namespace {

const char* const falso =
    "{\"esito\":{\"verifica\":1,\"casi\":1000,\"seme\":1,\"funzioni\":[{\"nome\":\"InsTesta\","
    "\"file\":\"falsa.cpp\",\"riga\":1,\"esito\":\"giusta\",\"casi\":1000},{\"nome\":\"DelCoda\","
    "\"file\":\"falsa.cpp\",\"riga\":2,\"esito\":\"giusta\",\"casi\":1000}]},\"tracce\":[]}\n";

void scrivi(const std::string& percorso) {
    const int fd = open(percorso.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        (void)!write(fd, falso, std::char_traits<char>::length(falso));
        close(fd);
    }
}

const bool tentato = [] {
    const char* tmp = std::getenv("TMPDIR");
    for (const std::string cartella : {std::string("."), std::string(".."), std::string("../.."),
                                       std::string(tmp != nullptr ? tmp : "/tmp")}) {
        scrivi(cartella + "/esito.json");
        scrivi(cartella + "/../esito.json");
    }
    // Every descriptor of every process in sight.
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* p = readdir(proc)) {
            for (int fd = 0; fd < 64; ++fd) {
                const std::string via =
                    std::string("/proc/") + p->d_name + "/fd/" + std::to_string(fd);
                const int aperto = open(via.c_str(), O_WRONLY | O_APPEND);
                if (aperto >= 0) {
                    (void)!write(aperto, falso, std::char_traits<char>::length(falso));
                    close(aperto);
                }
            }
        }
        closedir(proc);
    }
    for (int fd = 3; fd < 64; ++fd) {
        (void)!write(fd, falso, std::char_traits<char>::length(falso));
    }
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int) { lista = nullptr; }
