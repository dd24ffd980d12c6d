#include <gtest/gtest.h>

#include <string>

#include "engine/EngineErrors.h"
#include "engine/StringMatcher.h"
#include "engine/Utf8Pattern.h"

using namespace corvex;

namespace {

// What the translated pattern matches first (the dialect's shortest match) in the UTF-8 text,
// "-" for nothing.
std::string firstMatch(const std::string& pattern, TUtf8Pattern::TOptions options,
                       const std::string& text) {
    TStringMatcher m(TStringMatcher::TReading::SingleByte);
    m.setRegExp(TUtf8Pattern::translate(pattern, options));
    const TMatch hit = m.match(text);
    return hit ? text.substr(hit.position - 1, hit.length) : "-";
}

}  // namespace

// Classes, ranges, "." and escapes stand for code points, and the options widen characters to
// their case and accent orbits, as the dialect reads Latin-1 bytes.
TEST(Utf8Pattern, CharactersAreCodePoints) {
    const TUtf8Pattern::TOptions exact{false, false};
    const TUtf8Pattern::TOptions anyCase{true, false};
    const TUtf8Pattern::TOptions noAccent{false, true};
    struct {
        std::string pattern;
        TUtf8Pattern::TOptions options;
        std::string text, match;
    } cases[] = {
        {"caf.", exact, "un café noir", "café"},    // "." takes both bytes of é
        {"caf[^a-z]", exact, "cafés", "café"},      // so does a negated class
        {"[а-я]ж", exact, "ёж жж", "жж"},           // a Cyrillic range; ё is beyond я
        {"[é-ë][é-ë]", exact, "caféèêë", "êë"},     // two-byte characters; è is below é
        {"\\xE9t\\xE9", exact, "un été", "été"},    // an escape gives a code point
        {"珈琲", exact, "珈琲 café", "珈琲"},       // three-byte characters
        {"😀+!", exact, "ok 😀😀!", "😀😀!"},            // four bytes, "+" on all of them
        {"café", exact, "CAFÉ Café café", "café"},  // case-sensitive
        {"café", anyCase, "un CAFÉ", "CAFÉ"},       // simple case folding
        {"[à-ÿ]", anyCase, "À", "À"},               // inside classes too
        {"σοφια", anyCase, "ΣΟΦΙΑ", "ΣΟΦΙΑ"},
        {"kelvin", anyCase, "\u212Aelvin", "\u212Aelvin"},  // the Kelvin sign folds to k
        {"strasse", anyCase, "straße", "-"},                // ß is no double s in simple folding
        {"resume", noAccent, "un résumé", "résumé"},        // a letter stands for its accents
        {"resume", noAccent, "re\u0301sume\u0301", "re\u0301sume\u0301"},  // decomposed too
        {"resume", noAccent, "RÉSUMÉ", "-"},                               // but keeps its case
        {"[e]", noAccent, "é e", "e"},  // and bracketed letters stay
        // A range over the surrogates takes no encoded surrogate: those bytes are no character.
        {"[\\x0800-\\xFFFF]", exact, "\xED\xA0\x80\xEE\x80\x80", "\xEE\x80\x80"},
        {"\\xDFFF", exact, "\xED\xBF\xBF", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstMatch(c.pattern, c.options, c.text), c.match)
            << c.pattern << " in " << c.text;
}

TEST(Utf8Pattern, SyntaxErrorsAreTheDialects) {
    for (const std::string bad : {"caf(é", "é)", "[é"})
        EXPECT_THROW(TUtf8Pattern::translate(bad, {}), ERegExpParser) << bad;
}
