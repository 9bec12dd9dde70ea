// Text from the script made safe for the pictures and the page. A script may
// hold any bytes: every piece of it passes through these functions before it
// is written into an SVG or into the page.
#ifndef LISTA_FIGURE_TESTO_H
#define LISTA_FIGURE_TESTO_H

#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence at the start of byte (not
// empty), with its code point in punto; 0 when the bytes there are not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t sequenzaValida(std::string_view byte, char32_t& punto);

// Valid UTF-8 text: each byte that does not begin a well-formed UTF-8
// sequence (overlong forms, surrogates and code points past U+10FFFF
// included) becomes U+FFFD, and so does each character XML may not hold or
// that would not show: the controls U+0000 to U+001F but tab and line feed, U+007F,
// U+FFFE and U+FFFF.
std::string testoValido(std::string_view byte);

// testoValido, then escaped for XML and HTML text and attribute values:
// & < > " and ' become character references.
std::string perXml(std::string_view byte);

// testoValido, then written as a JSON string, quotes included. Besides the
// escapes JSON needs, < > and & are written \u003c \u003e \u0026, so that the
// string can sit inside an HTML script element: "</script>" cannot appear in
// it. U+2028 and U+2029 are escaped too.
std::string perJson(std::string_view byte);

// The first massimo code points of valid UTF-8 text, with "…" in place of
// the rest when it is longer.
std::string accorcia(const std::string& testo, std::size_t massimo);

#endif
