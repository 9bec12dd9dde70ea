/*
 * Turns arbitrary bytes into text that can be put into XML, HTML and JSON. testoValido walks the
 * input with sequenzaValida and replaces what is malformed or refused by ammesso; perXml and
 * perJson escape its result, so they meet only well-formed UTF-8. accorcia does not validate, and
 * relies on its input being valid already.
 */
#include "testo.h"

namespace {

const char* const sostituto = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// Decodes by shifting 6 bits in from each continuation byte: E2 80 A6 gives 2, then 0x80, then
// 0x2026. punto may hold a partial value when 0 is returned, so use it only after a nonzero
// length.
std::size_t sequenzaValida(std::string_view byte, char32_t& punto) {
    const auto b0 = static_cast<unsigned char>(byte[0]);
    std::size_t lunghezza = 0;
    char32_t minimo = 0;
    if (b0 < 0x80) {
        punto = b0;
        return 1;
    }
    // C0 and C1 could begin only overlong forms, and bytes from F5 up only code points past
    // U+10FFFF, so no range here takes them.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        lunghezza = 2;
        minimo = 0x80;
        punto = b0 & 0x1FU;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        lunghezza = 3;
        minimo = 0x800;
        punto = b0 & 0x0FU;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        lunghezza = 4;
        minimo = 0x10000;
        punto = b0 & 0x07U;
    } else {
        return 0;
    }
    // Must precede the loop, which would otherwise read past the end of a truncated sequence.
    if (byte.size() < lunghezza) {
        return 0;
    }
    for (std::size_t i = 1; i < lunghezza; ++i) {
        const auto b = static_cast<unsigned char>(byte[i]);
        if ((b & 0xC0U) != 0x80U) {
            return 0;
        }
        punto = (punto << 6U) | (b & 0x3FU);
    }
    // E0 80 AF decodes to 0x2F, below the 0x800 that three bytes need, so it is overlong; ED A0 80
    // decodes to the surrogate 0xD800.
    if (punto < minimo || punto > 0x10FFFF || (punto >= 0xD800 && punto <= 0xDFFF)) {
        return 0;
    }
    return lunghezza;
}

namespace {

// perJson relies on this: tab and line feed are the only controls below 0x20 it has to escape. A
// carriage return is refused, so it becomes U+FFFD.
bool ammesso(char32_t punto) {
    if (punto < 0x20) {
        return punto == '\t' || punto == '\n';
    }
    return punto != 0x7F && punto != 0xFFFE && punto != 0xFFFF;
}

}  // namespace

std::string testoValido(std::string_view byte) {
    std::string uscita;
    uscita.reserve(byte.size());
    while (!byte.empty()) {
        char32_t punto = 0;
        const std::size_t lunghezza = sequenzaValida(byte, punto);
        if (lunghezza == 0) {
            uscita += sostituto;
            // Skips a single byte, so that a good character after a broken start is kept: E2 41
            // gives U+FFFD and then A.
            byte.remove_prefix(1);
            continue;
        }
        if (ammesso(punto)) {
            uscita.append(byte.data(), lunghezza);
        } else {
            uscita += sostituto;
        }
        byte.remove_prefix(lunghezza);
    }
    return uscita;
}

std::string perXml(std::string_view byte) {
    std::string uscita;
    for (const char c : testoValido(byte)) {
        switch (c) {
            case '&':
                uscita += "&amp;";
                break;
            case '<':
                uscita += "&lt;";
                break;
            case '>':
                uscita += "&gt;";
                break;
            case '"':
                uscita += "&quot;";
                break;
            case '\'':
                uscita += "&#39;";
                break;
            default:
                uscita += c;
        }
    }
    return uscita;
}

std::string perJson(std::string_view byte) {
    const std::string testo = testoValido(byte);
    std::string uscita = "\"";
    for (std::size_t i = 0; i < testo.size(); ++i) {
        const char c = testo[i];
        switch (c) {
            case '"':
                uscita += "\\\"";
                break;
            case '\\':
                uscita += "\\\\";
                break;
            case '\t':
                uscita += "\\t";
                break;
            case '\n':
                uscita += "\\n";
                break;
            case '<':
                uscita += "\\u003c";
                break;
            case '>':
                uscita += "\\u003e";
                break;
            case '&':
                uscita += "\\u0026";
                break;
            default:
                // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
                if (c == '\xE2' && i + 2 < testo.size() && testo[i + 1] == '\x80' &&
                    (testo[i + 2] == '\xA8' || testo[i + 2] == '\xA9')) {
                    // JavaScript has treated these two as line ends inside string literals. The
                    // jump of 2 and the loop's increment pass over all three bytes.
                    uscita += testo[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
                    i += 2;
                } else {
                    uscita += c;
                }
        }
    }
    uscita += '"';
    return uscita;
}

std::string accorcia(const std::string& testo, std::size_t massimo) {
    std::size_t punti = 0;
    for (std::size_t i = 0; i < testo.size(); ++i) {
        // Count the first byte of each code point, not its continuation bytes.
        if ((static_cast<unsigned char>(testo[i]) & 0xC0U) != 0x80U) {
            // Tested only when a further code point begins, so "abc" with massimo 3 comes back
            // whole and "abcd" becomes "abc…", one code point more than massimo. The cut never
            // splits a character.
            if (punti == massimo) {
                return testo.substr(0, i) + "\xE2\x80\xA6";
            }
            ++punti;
        }
    }
    return testo;
}
