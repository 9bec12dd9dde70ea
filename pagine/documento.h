// Writing a self-contained page from a template among the built-in web files
// (risorse.h). The template links its own files as it would on a server:
//   <link rel="stylesheet" href="NAME.css">  and  <script src="NAME.js"></script>
// and each such link gives way to the file's text, inline, byte for byte.
// Its <meta http-equiv="Content-Security-Policy" content="..."> gets the
// policy that allows exactly those scripts and styles, by their SHA-256
// hashes computed at build time, and nothing else: no fetch, no other
// script, no inline handler. Comments <!--{NAME}--> are filled by the caller
// with what it writes there (data, a legend). Any page of the pictures (the
// shell's, a trace's) is written this way.
#ifndef LISTA_PAGINE_DOCUMENTO_H
#define LISTA_PAGINE_DOCUMENTO_H

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// What the caller writes in place of <!--{nome}-->; it must write markup
// that is safe where it stands (escaped text, JSON escaped with perJson,
// base64).
struct Inserto {
    std::string_view nome;
    std::function<void(std::ostream&)> scrivi;
};

// The Content-Security-Policy for pages whose inline styles and scripts are
// those named: default-src 'none', and each of them by its hash.
std::string politicaSicurezza(const std::vector<std::string_view>& stili,
                              const std::vector<std::string_view>& script);

// Writes the page made from the template modello (a built-in file's name).
// Returns false, writing nothing, when modello or a file it links is not
// built in, or a placeholder has no Inserto.
bool scriviDocumento(std::ostream& uscita, std::string_view modello,
                     const std::vector<Inserto>& inserti);

// The names of the files the template modello links, styles then scripts,
// in the order it links them.
std::vector<std::string_view> stiliDi(std::string_view modello);
std::vector<std::string_view> scriptDi(std::string_view modello);

#endif
