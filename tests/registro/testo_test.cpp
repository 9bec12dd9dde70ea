// Script text made safe: invalid UTF-8 and characters XML cannot hold are
// replaced, and the escapes for XML and for JSON inside a script element.
#include "testo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// U+FFFD written as its three UTF-8 bytes, the form the functions under test return it in.
std::string fffd() { return "\xEF\xBF\xBD"; }

TEST(Testo, InvalidUtf8AndForbiddenCharactersBecomeTheReplacementCharacter) {
    // In "a\xFF" "b" the literal is split because a hex escape takes every hex digit that follows,
    // b included. The counts differ by kind: each byte of the surrogate gets its own replacement,
    // so three, while U+FFFE is well-formed UTF-8 and gets one for the whole character.
    const struct {
        std::string dentro;
        std::string fuori;
    } casi[] = {
        {"InsTesta 1\t# ok\n", "InsTesta 1\t# ok\n"},
        {"caff\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "caff\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + fffd() + "b"},
        {"\xC3", fffd()},                                         // cut short
        {"\xC0\xAF", fffd() + fffd()},                            // overlong
        {"\xED\xA0\x80", fffd() + fffd() + fffd()},               // surrogate
        {"\xF4\x90\x80\x80", fffd() + fffd() + fffd() + fffd()},  // past U+10FFFF
        {std::string("a\0b", 3), "a" + fffd() + "b"},
        {"\r\x1b[31m\x7f", fffd() + fffd() + "[31m" + fffd()},
        {"\xEF\xBF\xBE", fffd()},  // U+FFFE
    };
    for (const auto& caso : casi) {
        EXPECT_EQ(testoValido(caso.dentro), caso.fuori) << caso.dentro;
    }
}

TEST(Testo, XmlEscapesMarkupCharacters) {
    EXPECT_EQ(perXml("<img src=x onerror=\"alert(1)\"> & 'a'\xFF"),
              "&lt;img src=x onerror=&quot;alert(1)&quot;&gt; &amp; &#39;a&#39;" + fffd());
}

TEST(Testo, JsonCannotEndAScriptElement) {
    EXPECT_EQ(perJson("# </script><script>alert(1)</script> & \"\\\t\n\xE2\x80\xA8\xFF"),
              "\"# \\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e "
              "\\u0026 \\\"\\\\\\t\\n\\u2028" +
                  fffd() + "\"");
}

// Each è is two bytes: three fit a limit of 3 unchanged, and a limit of 2 keeps two and adds an
// ellipsis that the limit does not count.
TEST(Testo, AccorciaCountsCodePointsNotBytes) {
    EXPECT_EQ(accorcia("\xC3\xA8\xC3\xA8\xC3\xA8", 3), "\xC3\xA8\xC3\xA8\xC3\xA8");
    EXPECT_EQ(accorcia("\xC3\xA8\xC3\xA8\xC3\xA8", 2), "\xC3\xA8\xC3\xA8\xE2\x80\xA6");
    EXPECT_EQ(accorcia("", 0), "");
}

}  // namespace
