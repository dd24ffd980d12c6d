#include <gtest/gtest.h>

#include "common/Prompter.h"
#include "search/ConceptExpander.h"
#include "search/ConceptTable.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

struct TDictionary {
    test::TTempDir dir;
    TScriptedPrompter prompter;

    void add(const std::string& name, const std::string& members) {
        TConceptTable t;
        t.open(dir.path());
        t.insert({name, "", members});
    }
    std::string expand(const std::string& text, TTextEncoding encoding = TTextEncoding::ShiftJIS) {
        TConceptExpander e(dir.path(), prompter, encoding);
        return e.expand(text);
    }
};

}  // namespace

TEST(ConceptExpander, ReplacesReferencesByGroupsOfMembers) {
    TDictionary d;
    d.add("color", "red\r\ngreen\r\nblue");
    d.add("warm", "@color\r\norange\r\n");  // a final line break is dropped
    d.add("gap", "a\r\n\r\nb");             // an empty member line vanishes with its break
    d.add("caf\xe9", "caf\xe9\r\ncafe");    // Latin-1 letters belong to the name
    struct {
        std::string in, out;
    } cases[] = {
        {"a @color b", "a (red|green|blue) b"},
        {"@color|@color", "(red|green|blue)|(red|green|blue)"},
        {"@warm", "((red|green|blue)|orange)"},
        {"@gap", "(a|b)"},
        // The matcher reads Shift-JIS: \xe9 is a lead byte and takes the next byte with it, so
        // the name stops before it unless it is the text's last byte.
        {"x @caf\xe9", "x (caf\xe9|cafe)"},
        {"x @caf\xe9!", ""},  // looks up "caf": missing
        {"@", "@"},
        {"@ x", "@ x"},
        {"mail@", "mail@"},
        {"", ""},
    };
    for (const auto& c : cases) {
        if (c.out.empty() && !c.in.empty()) {
            EXPECT_THROW(d.expand(c.in), ECptDicTranslator) << c.in;
            continue;
        }
        EXPECT_EQ(d.expand(c.in), c.out) << c.in;
    }
}

TEST(ConceptExpander, Latin1TextIsReadByteByByte) {
    TDictionary d;
    d.add("caf\xe9", "caf\xe9\r\ncafe");
    d.add("\xe9t\xe9", "summer");
    d.add("black", "noir");
    const auto L = TTextEncoding::Latin1;
    const auto S = TTextEncoding::ShiftJIS;
    struct {
        std::string in;
        TTextEncoding encoding;
        std::string out;  // "" when the expansion stops with a message
        std::string message;
    } cases[] = {
        {"@caf\xe9|@black", L, "(caf\xe9|cafe)|(noir)", ""},
        {"(@\xe9t\xe9)", L, "((summer))", ""},
        // Read as Shift-JIS, 0xE9 takes the byte after it: the name is cut short.
        {"@caf\xe9|black", S, "", "Can't Find Concept Name @caf."},
        {"@caf\xe9s", L, "", "Can't Find Concept Name @cafés."},
    };
    for (const auto& c : cases) {
        d.prompter.clearAsked();
        if (!c.out.empty()) {
            EXPECT_EQ(d.expand(c.in, c.encoding), c.out) << c.in;
            continue;
        }
        EXPECT_THROW(d.expand(c.in, c.encoding), ECptDicTranslator) << c.in;
        ASSERT_EQ(d.prompter.asked().size(), 1u) << c.in;
        EXPECT_EQ(d.prompter.asked()[0].text, c.message + "\r\n\r\nCheck Concept Dictionary.");
    }
}

TEST(ConceptExpander, ShiftJisCharacterEndsAName) {
    TDictionary d;
    d.add("neko", "cat");
    // 0x82 0xC9 is a double-byte character: its trail byte is not taken into the name.
    EXPECT_EQ(d.expand("@neko\x82\xc9"), "(cat)\x82\xc9");
}

TEST(ConceptExpander, ProblemsShowTheirMessageAndStop) {
    TDictionary d;
    d.add("empty", "");
    d.add("breaks", "\r\n");
    d.add("self", "x\r\n@self");
    d.add("ping", "@pong");
    d.add("pong", "a\r\n@ping");
    d.add("ok", "fine");
    struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a @nothere b", "Can't Find Concept Name @nothere.\r\n\r\nCheck Concept Dictionary."},
        {"@empty", "Concept Name @empty has no members.\r\n\r\nCheck Concept Dictionary."},
        {"@breaks", "Concept Name @breaks has no members.\r\n\r\nCheck Concept Dictionary."},
        {"@self", "Concept Name @self refers to itself.\r\n\r\nCheck Concept Dictionary."},
        {"@ok @ping", "Concept Name @ping refers to itself.\r\n\r\nCheck Concept Dictionary."},
    };
    for (const auto& c : cases) {
        d.prompter.clearAsked();
        try {
            d.expand(c.text);
            ADD_FAILURE() << c.text << " expanded";
        } catch (const ECptDicTranslator&) {
        }
        ASSERT_EQ(d.prompter.asked().size(), 1u) << c.text;
        EXPECT_EQ(d.prompter.asked()[0].text, c.message);
    }
}

TEST(ConceptExpander, RunawayGrowthStops) {
    TDictionary d;
    // Each level doubles the text: 2^30 bytes if nothing stopped it.
    for (int i = 0; i < 30; ++i)
        d.add("c" + std::to_string(i), "@c" + std::to_string(i + 1) + "\r\n@c" +
                                           std::to_string(i + 1));
    d.add("c30", "x");
    EXPECT_THROW(d.expand("@c0"), ECptDicTranslator);
}
