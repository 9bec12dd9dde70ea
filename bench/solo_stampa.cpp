// The baseline for the cost of a whole demonstration run: writes the same
// bytes as ListaMain, flushed at the same places, without any list. A test
// checks that its output is identical to ListaMain's.
#include <iostream>

int main() {
    const char* const righe[] = {
        "Init Lista",
        "",
        "InsTesta 1",
        "1\t",
        "InsTesta 2",
        "2\t1\t",
        "InsTesta 3",
        "3\t2\t1\t",
        "InsCoda 4",
        "3\t2\t1\t4\t",
        "InsCoda 5",
        "3\t2\t1\t4\t5\t",
        "InsPos 6 in [3]",
        "3\t2\t1\t6\t4\t5\t4\t",
        "InsCoda 4",
        "3\t2\t1\t6\t4\t5\t4\t4\t",
        "InsCoda 4",
        "3\t2\t1\t6\t4\t5\t4\t4\t4\t",
        "InsCoda 4",
        "3\t2\t1\t6\t4\t5\t4\t4\t4\t4\t",
        "Stampa Lista",
        "3\t2\t1\t6\t4\t5\t4\t4\t4\t4\t",
        "EstrTesta 3",
        "EstrCoda 4",
        "EstrPos [3] 6",
        "DelTesta, DelCoda, DelPos[3]",
        "2\t1\t6\t5\t4\t4\t4\t",
        "ribalta ricorsivo\n",  // the demo's label that holds its own newline
        "4\t4\t4\t5\t6\t1\t2\t",
    };
    for (const char* riga : righe) {
        std::cout << riga << std::endl;
    }
    return 0;
}
