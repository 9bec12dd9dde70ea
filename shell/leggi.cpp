#include "leggi.h"

#include <cstring>

#ifdef LISTA_SHELL_LIBEDIT
#include <histedit.h>

#include "analizza.h"
#endif

namespace {

const char* const prompt = "lista> ";

// Drops the newline that ends a line, and the "\r" before it in CRLF text.
void togliFineRiga(std::string& riga) {
    if (!riga.empty() && riga.back() == '\n') {
        riga.pop_back();
    }
    if (!riga.empty() && riga.back() == '\r') {
        riga.pop_back();
    }
}

Lettura leggiRigaSemplice(Lettore& lettore, std::string& riga) {
    std::FILE* f = lettore.file;
    riga.clear();
    bool troppoLunga = false;
    int c = 0;
    while ((c = getc_unlocked(f)) != EOF && c != '\n') {
        if (riga.size() <= rigaMassima) {
            riga.push_back(static_cast<char>(c));
        } else {
            troppoLunga = true;
        }
    }
    if (c == EOF) {
        if (std::ferror(f)) {
            return Lettura::ErroreLettura;
        }
        if (riga.empty()) {
            return Lettura::Fine;
        }
    }
    ++lettore.numeroRiga;
    if (!riga.empty() && riga.back() == '\r') {
        riga.pop_back();
    }
    if (troppoLunga || riga.size() > rigaMassima) {
        riga.resize(rigaMassima);
        return Lettura::TroppoLunga;
    }
    return Lettura::Riga;
}

#ifdef LISTA_SHELL_LIBEDIT

const char* dammiPrompt(EditLine* /*editor*/) { return prompt; }

// Tab: completes the command name under the cursor. A single match is
// completed with a space after it; several are completed as far as they
// agree, and listed when that adds nothing.
unsigned char completa(EditLine* editor, int /*tasto*/) {
    const LineInfo* info = el_line(editor);
    const std::string prima(info->buffer, static_cast<std::size_t>(info->cursor - info->buffer));
    const std::size_t inizio = prima.find_first_not_of(" \t");
    const std::string parola = inizio == std::string::npos ? "" : prima.substr(inizio);
    if (parola.find_first_of(" \t") != std::string::npos) {
        return CC_ERROR;  // past the name: arguments are numbers
    }
    std::string comune;
    std::size_t trovati = 0;
    for (std::size_t i = 0; i < numeroComandi; ++i) {
        const std::string nome = comandi[i].nome;
        if (nome.compare(0, parola.size(), parola) != 0) {
            continue;
        }
        if (trovati++ == 0) {
            comune = nome;
        } else {
            std::size_t k = 0;
            while (k < comune.size() && k < nome.size() && comune[k] == nome[k]) {
                ++k;
            }
            comune.resize(k);
        }
    }
    if (trovati == 0) {
        return CC_ERROR;
    }
    std::string aggiunta = comune.substr(parola.size());
    if (trovati == 1) {
        aggiunta += ' ';
    }
    if (!aggiunta.empty()) {
        el_insertstr(editor, aggiunta.c_str());
        return CC_REFRESH;
    }
    std::fputc('\n', stdout);
    for (std::size_t i = 0; i < numeroComandi; ++i) {
        if (std::string(comandi[i].nome).compare(0, parola.size(), parola) == 0) {
            std::fprintf(stdout, "%s  ", comandi[i].nome);
        }
    }
    std::fputc('\n', stdout);
    return CC_REDISPLAY;
}

#endif

}  // namespace

bool conLibedit() {
#ifdef LISTA_SHELL_LIBEDIT
    return true;
#else
    return false;
#endif
}

void apriLettore(Lettore& lettore, std::FILE* file, bool interattivo) {
    lettore = Lettore{};
    lettore.file = file;
    lettore.interattivo = interattivo;
#ifdef LISTA_SHELL_LIBEDIT
    if (!interattivo) {
        return;
    }
    EditLine* editor = el_init("ListaShell", file, stdout, stderr);
    History* storia = history_init();
    if (editor == nullptr || storia == nullptr) {
        if (editor != nullptr) {
            el_end(editor);
        }
        if (storia != nullptr) {
            history_end(storia);
        }
        return;  // plain lines, then
    }
    HistEvent evento;
    history(storia, &evento, H_SETSIZE, 1000);
    history(storia, &evento, H_SETUNIQUE, 1);
    el_set(editor, EL_EDITOR, "emacs");
    el_set(editor, EL_PROMPT, dammiPrompt);
    el_set(editor, EL_HIST, history, storia);
    el_set(editor, EL_ADDFN, "lista-completa", "Complete a command name", completa);
    el_set(editor, EL_BIND, "^I", "lista-completa", nullptr);
    el_source(editor, nullptr);  // the user's ~/.editrc, if any
    lettore.editor = editor;
    lettore.storia = storia;
#endif
}

Lettura leggiRiga(Lettore& lettore, std::string& riga) {
#ifdef LISTA_SHELL_LIBEDIT
    if (lettore.editor != nullptr) {
        auto* editor = static_cast<EditLine*>(lettore.editor);
        int lunghezza = 0;
        const char* letta = el_gets(editor, &lunghezza);
        if (letta == nullptr || lunghezza <= 0) {
            std::fputc('\n', stdout);  // Ctrl-D leaves the cursor after the prompt
            return Lettura::Fine;
        }
        riga.assign(letta, static_cast<std::size_t>(lunghezza));
        togliFineRiga(riga);
        ++lettore.numeroRiga;
        if (riga.find_first_not_of(" \t") != std::string::npos) {
            HistEvent evento;
            history(static_cast<History*>(lettore.storia), &evento, H_ENTER, riga.c_str());
        }
        if (riga.size() > rigaMassima) {
            riga.resize(rigaMassima);
            return Lettura::TroppoLunga;
        }
        return Lettura::Riga;
    }
#endif
    if (lettore.interattivo) {
        std::fputs(prompt, stdout);
        std::fflush(stdout);
    }
    return leggiRigaSemplice(lettore, riga);
}

void chiudiLettore(Lettore& lettore) {
#ifdef LISTA_SHELL_LIBEDIT
    if (lettore.editor != nullptr) {
        el_end(static_cast<EditLine*>(lettore.editor));
        history_end(static_cast<History*>(lettore.storia));
    }
#endif
    lettore.editor = nullptr;
    lettore.storia = nullptr;
}
