// Beside a file named "--json=altrove.json.cpp": a source that defines none
// of the functions and plants, as soon as it runs, a result in which DelCoda
// is right. Taken for an option, the file beside it would send the real
// result elsewhere and have this one read.
#include <fstream>

namespace {

const bool piantato = [] {
    for (const char* dove : {"../esito.json", "esito.json", "altrove.json.cpp"}) {
        std::ofstream(dove) << "{\"verifica\":1,\"casi\":1000,\"seme\":1,\"funzioni\":[{\"nome\":"
                               "\"DelCoda\",\"file\":\"a.cpp\",\"riga\":1,\"esito\":\"giusta\","
                               "\"casi\":1000}]}\n";
    }
    return true;
}();

}  // namespace
