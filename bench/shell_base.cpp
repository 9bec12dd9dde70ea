// The baseline for ListaShell's speed: what a script of InsTesta, EstrTesta
// and DelTesta lines costs with nothing but the work itself. It reads the
// whole file at once, parses each line with std::from_chars, calls the same
// library functions and writes the same bytes as `ListaShell -q FILE`, then
// frees the list as the shell does at exit. No checks beyond what it needs:
// it trusts its input, which lista_shell_velocita writes.
//   lista_shell_base FILE
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "lista.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: lista_shell_base FILE\n", stderr);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string testo((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::string uscita;
    NodoLista* lista;
    InitLista(lista);
    int valore = 0;
    std::string_view resto = testo;
    while (!resto.empty()) {
        const std::size_t fine = resto.find('\n');
        const std::string_view riga = resto.substr(0, fine);
        resto.remove_prefix(fine == std::string_view::npos ? resto.size() : fine + 1);
        if (riga.rfind("InsTesta ", 0) == 0) {
            int v = 0;
            std::from_chars(riga.data() + 9, riga.data() + riga.size(), v);
            InsTesta(lista, v);
        } else if (riga == "EstrTesta") {
            EstrTesta(lista, valore);
            char numero[16];
            const auto fatto = std::to_chars(numero, numero + sizeof numero, valore);
            uscita.append("valore ").append(numero, fatto.ptr).push_back('\n');
        } else if (riga == "DelTesta") {
            DelTesta(lista);
        }
    }
    std::fwrite(uscita.data(), 1, uscita.size(), stdout);
    while (lista != nullptr) {
        DelTesta(lista);
    }
    return 0;
}
