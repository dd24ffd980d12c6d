/*
 * Checks that corvex-cli prints pattern errors in the language that --lang picks, falling back to
 * the locale's language passed as `environment`, and otherwise keeps the designed texts. Each run
 * goes through the local `cli` helper, which gives it a fresh temporary program folder. Messages
 * that are already English print unchanged, and an unsupported --lang value ends the run with
 * status 2.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/InterfaceLanguage.h"
#include "shell/CommandLine.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

using test::TRun;

const std::string kCorpus = std::string(CORVEX_FIXTURES) + "/corpus/en";

// corvex-cli with `args`, the locale's language being `environment`.
test::TRun cli(std::vector<std::string> args, std::optional<TInterfaceLanguage> environment) {
    // A new home for every call, so no run shares a program folder with another.
    test::TTempDir home;
    return test::cli(home, std::move(args), environment);
}

}  // namespace

// The option wins over the locale; without either the designed texts stay.
TEST(CliLanguage, PatternErrorsInTheChosenLanguage) {
    const std::string designed = "右(閉じ)括弧が必要です (position 5)\n";
    const std::string english = "A right (closing) parenthesis is required (position 5)\n";
    const auto en = TInterfaceLanguage::English;
    const auto ja = TInterfaceLanguage::Designed;
    // Rows such as {"--lang=en"} under ja give English, and {"--lang", "ja"} under en gives the
    // designed text, so the option beats the locale in both directions and in both spellings.
    const struct {
        std::vector<std::string> options;
        std::optional<TInterfaceLanguage> environment;
        std::string err;
    } cases[] = {
        {{}, std::nullopt, designed},     {{"--lang", "en"}, std::nullopt, english},
        {{"--lang=en"}, ja, english},     {{}, en, english},
        {{"--lang", "ja"}, en, designed}, {{}, ja, designed},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        // Options come first, then the command; "ca(t" leaves a parenthesis unclosed.
        args.insert(args.end(), {"search", "ca(t", kCorpus});
        const TRun r = cli(args, c.environment);
        EXPECT_EQ(r.status, 2);
        // Failures are labelled by the option count, which tells most rows apart.
        EXPECT_EQ(r.err, c.err) << c.options.size();
    }
    // The option may stand after the command, like --home.
    const TRun after = cli({"search", "--lang", "en", "[z-a]", kCorpus}, std::nullopt);
    EXPECT_EQ(after.err, "Invalid character range (position 5)\n");
}

TEST(CliLanguage, EnglishMessagesKeepTheirOtherText) {
    // Messages that are English already pass unchanged.
    const TRun none = cli({"--lang", "en", "search", "zzzzqq", kCorpus}, std::nullopt);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "Nothing Found.\n");

    // "fr" is neither accepted value, so the run stops as bad input.
    const TRun wrong = cli({"--lang", "fr", "search", "cat", kCorpus}, std::nullopt);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "corvex-cli: --lang takes en or ja\n");
}
