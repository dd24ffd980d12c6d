/*
 * Tests the interface-language layer. The message catalogue pairs each designed Japanese text with
 * an English one, and localizeMessage swaps designed texts inside larger strings. The language can
 * be chosen from a name, a locale, the environment or a --lang option. Two adapters pass text
 * through the catalogue on its way out: a prompter wrapper and an ostream buffer. Designed is the
 * catalogue's source language, and choosing it leaves every text as written.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/InterfaceLanguage.h"
#include "common/LocalizedPrompter.h"
#include "common/LocalizedStreamBuf.h"
#include "common/MessageCatalog.h"
#include "engine/REScanner.h"

using namespace corvex;

namespace {

// kJa is the Designed language, which interfaceLanguageName reports as "ja".
constexpr auto kEn = TInterfaceLanguage::English;
constexpr auto kJa = TInterfaceLanguage::Designed;

// A character of the Japanese blocks (CJK punctuation, kana, kanji, full-width forms) in UTF-8.
bool hasJapanese(std::string_view text) {
    // Looks for a three-byte UTF-8 lead. A lead from 0xE3 to 0xE9 covers the CJK punctuation, kana
    // and kanji blocks, and 0xEF followed by 0xBC to 0xBF covers the full-width forms. The bound i
    // + 2 < size keeps b1 and the unread third byte inside the text, so a text shorter than three
    // bytes never counts as Japanese.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        if ((b0 >= 0xE3 && b0 <= 0xE9) || (b0 == 0xEF && b1 >= 0xBC && b1 <= 0xBF)) return true;
    }
    return false;
}

}  // namespace

// Every entry needs Japanese in its designed text and a non-empty English text with no Japanese in
// it. messageText must return exactly these two texts.
TEST(MessageCatalog, EveryDesignedTextHasItsOwnEnglishText) {
    for (const TCatalogEntry& e : kMessageCatalog) {
        SCOPED_TRACE(e.designed);
        EXPECT_TRUE(hasJapanese(e.designed));
        EXPECT_GT(std::strlen(e.english), 0u);
        EXPECT_FALSE(hasJapanese(e.english));
        EXPECT_STREQ(messageText(e.id, kJa), e.designed);
        EXPECT_STREQ(messageText(e.id, kEn), e.english);
        // A designed text inside another would be half translated by the other's replacement.
        for (const TCatalogEntry& other : kMessageCatalog)
            if (&other != &e) {
                EXPECT_EQ(std::strstr(other.designed, e.designed), nullptr);
            }
    }
    // The engine raises the catalogue's texts.
    EXPECT_STREQ(remsg::kNeedRightParen, "右(閉じ)括弧が必要です");
}

// Each designed text is replaced where it stands, and the surrounding text is kept, so position
// suffixes, earlier lines and repeated messages survive. Text without a catalogue entry, the
// Designed language and the empty string all come back unchanged.
TEST(MessageCatalog, LocalizeReplacesDesignedTextsWhereTheyStand) {
    const std::string paren = remsg::kNeedRightParen;
    const std::string bracket = remsg::kNeedRightBracket;
    const struct {
        std::string text;
        TInterfaceLanguage language;
        std::string expected;
    } cases[] = {
        {paren, kEn, "A right (closing) parenthesis is required"},
        {paren, kJa, paren},
        {paren + " (position 3)", kEn, "A right (closing) parenthesis is required (position 3)"},
        {"Cannot save \"x.reg\".\n" + bracket, kEn,
         "Cannot save \"x.reg\".\nA right bracket \"]\" is required"},
        {paren + "\n" + paren, kEn,
         "A right (closing) parenthesis is required\nA right (closing) parenthesis is required"},
        {"Nothing Found.", kEn, "Nothing Found."},
        // Japanese that is not a message (a keyword, a file name) stays.
        {"ファイル: " + paren, kEn, "ファイル: A right (closing) parenthesis is required"},
        {"", kEn, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localizeMessage(c.text, c.language), c.expected) << c.text;
}

// Names match exactly, in lower case only. A locale whose language part is ja gives Japanese
// whatever its country, codeset or modifier. Other languages such as de_DE@euro give English. C,
// C.UTF-8, POSIX and "" give no answer, so the caller can fall back further.
TEST(InterfaceLanguage, NamesLocalesAndTheOption) {
    EXPECT_EQ(interfaceLanguageFromName("en"), kEn);
    EXPECT_EQ(interfaceLanguageFromName("ja"), kJa);
    EXPECT_EQ(interfaceLanguageFromName("EN"), std::nullopt);
    EXPECT_EQ(interfaceLanguageFromName(""), std::nullopt);
    EXPECT_STREQ(interfaceLanguageName(kEn), "en");
    EXPECT_STREQ(interfaceLanguageName(kJa), "ja");

    const struct {
        const char* locale;
        std::optional<TInterfaceLanguage> expected;
    } locales[] = {
        {"ja_JP.UTF-8", kJa},    {"ja", kJa},
        {"ja_JP.eucJP", kJa},    {"en_US.UTF-8", kEn},
        {"en_GB", kEn},          {"de_DE@euro", kEn},
        {"C", std::nullopt},     {"C.UTF-8", std::nullopt},
        {"POSIX", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& l : locales)
        EXPECT_EQ(interfaceLanguageFromLocale(l.locale), l.expected) << l.locale;
}

// LC_ALL, LC_MESSAGES and LANG are saved first and put back at the end, so later tests see the
// environment as it was. A failed EXPECT does not leave the test, so the restore still runs.
TEST(InterfaceLanguage, EnvironmentFollowsThePosixOrder) {
    struct TSaved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", {}}};
    for (auto& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v;
    // nullptr unsets a variable and any string overwrites it, so each call fixes all three
    // variables.
    auto set = [](const char* all, const char* messages, const char* lang) {
        const std::pair<const char*, const char*> vars[] = {
            {"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}};
        for (const auto& [name, value] : vars)
            value ? ::setenv(name, value, 1) : ::unsetenv(name);
    };
    set(nullptr, nullptr, "en_US.UTF-8");
    EXPECT_EQ(interfaceLanguageFromEnvironment(), kEn);
    set(nullptr, "ja_JP.UTF-8", "en_US.UTF-8");
    // The first non-empty variable of LC_ALL, LC_MESSAGES and LANG decides. Here LC_MESSAGES ja
    // wins over LANG en, and next LC_ALL en wins over both.
    EXPECT_EQ(interfaceLanguageFromEnvironment(), kJa);
    set("en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8");
    EXPECT_EQ(interfaceLanguageFromEnvironment(), kEn);
    set("", "", "C.UTF-8");  // empty counts as not set
    // C.UTF-8 names no language, so the result is nullopt rather than English.
    EXPECT_EQ(interfaceLanguageFromEnvironment(), std::nullopt);
    set(nullptr, nullptr, nullptr);
    EXPECT_EQ(interfaceLanguageFromEnvironment(), std::nullopt);
    for (const auto& s : saved)
        s.value ? ::setenv(s.name, s.value->c_str(), 1) : ::unsetenv(s.name);
}

// Both --lang VALUE and --lang=VALUE are taken out wherever they appear, and the last one wins
// when repeated. A longer name such as --language is left alone. A missing, empty or unknown value
// returns the problem text, and then args and chosen are not checked.
TEST(InterfaceLanguage, OptionIsTakenOutOfTheArguments) {
    using V = std::vector<std::string>;
    const struct {
        V args;
        V rest;
        std::optional<TInterfaceLanguage> chosen;
        std::string problem;
    } cases[] = {
        {{"corvex", "doc.cvx"}, {"corvex", "doc.cvx"}, std::nullopt, ""},
        {{"corvex", "--lang", "en", "doc.cvx"}, {"corvex", "doc.cvx"}, kEn, ""},
        {{"corvex", "doc.cvx", "--lang=ja"}, {"corvex", "doc.cvx"}, kJa, ""},
        {{"search", "--lang", "ja", "x", "--lang", "en"}, {"search", "x"}, kEn, ""},
        {{"corvex", "--lang"}, {}, std::nullopt, "--lang takes en or ja"},
        {{"corvex", "--lang", "fr"}, {}, std::nullopt, "--lang takes en or ja"},
        {{"corvex", "--lang="}, {}, std::nullopt, "--lang takes en or ja"},
        {{"corvex", "--language", "en"}, {"corvex", "--language", "en"}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        V args = c.args;
        std::optional<TInterfaceLanguage> chosen;
        const std::string problem = takeInterfaceLanguageOption(args, chosen);
        // The row is identified only by its argument count.
        EXPECT_EQ(problem, c.problem) << c.args.size();
        if (!problem.empty()) continue;
        EXPECT_EQ(args, c.rest);
        EXPECT_EQ(chosen, c.chosen);
    }
}

// TScriptedPrompter records what it is shown. The English wrapper translates the text of inform
// and ask and the description of a save filter. The Designed wrapper passes its text on unchanged.
TEST(LocalizedPrompter, PassesEveryTextThroughTheCatalogue) {
    TScriptedPrompter script;
    TLocalizedPrompter english(script, kEn);
    english.inform("corvex", remsg::kBadRange, TMsgKind::Error);
    english.ask("corvex", std::string(designedText(TMsgId::DuplicateConceptName)) + "\nSave?",
                TMsgKind::Confirmation, {TAnswer::Yes, TAnswer::No});
    english.saveFileNameWithFilter("Save", "", {{designedText(TMsgId::CvxFileFilter), "*.cvx"}}, 0);
    TLocalizedPrompter designed(script, kJa);
    designed.inform("corvex", remsg::kBadRange, TMsgKind::Error);

    ASSERT_EQ(script.asked().size(), 4u);
    EXPECT_EQ(script.asked()[0].text, "Invalid character range");
    EXPECT_EQ(script.asked()[1].text, "The same concept name is already used\nSave?");
    ASSERT_EQ(script.lastFilters().size(), 1u);
    EXPECT_EQ(script.lastFilters()[0].description, "CVX File (*.cvx)");
    EXPECT_EQ(script.asked()[3].text, remsg::kBadRange);
}

// Text reaches target at a line end or a flush, translated. Text written after the last line end
// appears once the buffer is destroyed at the closing brace.
TEST(LocalizedStreamBuf, TranslatesLinesAndPassesTheRest) {
    std::ostringstream target;
    {
        // err writes into buffer, so buffer must outlive err. Both are scoped so that they are
        // gone before target is read.
        TLocalizedStreamBuf buffer(target, kEn);
        std::ostream err(&buffer);
        err << remsg::kBadHex << " (position 3)\n";
        // A progress bar's line ends with "\r"; a flush hands over what is pending.
        err << "\r[###   ]  50%\r" << std::flush;
        EXPECT_EQ(target.str(), "Invalid hexadecimal code. (position 3)\n\r[###   ]  50%\r");
        err << "no line end " << remsg::kBadOctal;
    }
    EXPECT_EQ(target.str(),
              "Invalid hexadecimal code. (position 3)\n\r[###   ]  50%\rno line end Invalid octal "
              "code.");

    std::ostringstream designed;
    {
        TLocalizedStreamBuf buffer(designed, kJa);
        std::ostream err(&buffer);
        err << remsg::kBadHex << "\n";
    }
    EXPECT_EQ(designed.str(), std::string(remsg::kBadHex) + "\n");
}
