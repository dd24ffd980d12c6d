/*
 * Tests the n-gram counter and the dispersion table over real files written to a temporary folder.
 * Each n-gram case writes its texts with writeFiles and runs a TCorpusWordPass over them through
 * ngramRows. It then compares the (n-gram, count, range) rows in the order the counter hands them
 * out; range is the number of files an n-gram occurs in. The encoding cases check that case
 * folding and word breaks act on whole characters in Latin-1, Shift-JIS and UTF-8, and the spill
 * test checks that counting through disk runs under small budgets gives the in-memory rows. The
 * dispersion tests check count, range, DP and DPnorm against worked values.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/CorpusWordPass.h"
#include "analysis/Dispersion.h"
#include "analysis/NgramCounter.h"
#include "support/TempDir.h"

using namespace corvex;
using namespace corvex::test;

namespace {

using TRows = std::vector<std::tuple<std::string, std::int64_t, std::int64_t>>;

// Names the files f0.txt, f1.txt and so on, one per text in order, so path i holds texts[i].
std::vector<std::string> writeFiles(const TTempDir& dir, const std::vector<std::string>& texts) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < texts.size(); ++i)
        paths.push_back(dir.write("f" + std::to_string(i) + ".txt", texts[i]).string());
    return paths;
}

// When runs is given it receives how many runs the counter wrote to disk; 0 means every table
// stayed in memory.
TRows ngramRows(const std::vector<std::string>& paths, TNgramOptions options, TWordRule rule,
                TTextEncoding encoding, int threads = 2, int* runs = nullptr) {
    TCorpusWordPass pass(rule, encoding, threads);
    pass.setBlockSize(7);  // words and lines across block boundaries
    TNgramCounter counter(options);
    counter.count(pass, paths);
    TRows rows;
    counter.rows([&](const TNgramRow& r) { rows.emplace_back(r.ngram, r.count, r.range); });
    if (runs != nullptr) *runs = counter.runsWritten();
    return rows;
}

TEST(Ngrams, CountsSequencesWithinFilesAcrossLines) {
    TTempDir dir;
    // Folded, f0 reads a b a b, giving a b, b a, a b: sequences run over the line break but never
    // from one file into the next, so "a b" counts 3 in 2 files and "b a" 1.
    const auto paths = writeFiles(dir, {"a b,\r\na B", "A b", "b"});
    TNgramOptions o;
    o.minFreq = 1;
    // minFreq 1 keeps the single "b a"; with the default sizes only two-word n-grams come out.
    EXPECT_EQ(ngramRows(paths, o, TWordRule::Designed, TTextEncoding::Latin1),
              (TRows{{"a b", 3, 2}, {"b a", 1, 1}}));
    // Sizes 1 to 3, at least twice: ordered by count, then by bytes.
    o.minSize = 1;
    o.maxSize = 3;
    o.minFreq = 2;
    // b occurs 2 + 1 + 1 times in all three files; the trigrams a b a and b a b occur once each
    // and are dropped, and "a" sorts before "a b" at the equal count 3.
    EXPECT_EQ(ngramRows(paths, o, TWordRule::Designed, TTextEncoding::Latin1),
              (TRows{{"b", 4, 3}, {"a", 3, 2}, {"a b", 3, 2}}));
    // Only b is found in all three files.
    o.minRange = 3;
    EXPECT_EQ(ngramRows(paths, o, TWordRule::Designed, TTextEncoding::Latin1),
              (TRows{{"b", 4, 3}}));
}

struct TEncodingCase {
    const char* name;
    TTextEncoding encoding;
    std::vector<std::string> files;
    TRows bigrams;  // linguistic rule, at least twice
};

// Shift-JIS: ソフト 83 5C 83 74 83 67, ポート 83 7C 81 5B 83 67, ア 83 41, チ 83 60 (its trail byte
// is the grave accent), 、 81 41.
const std::vector<TEncodingCase>& encodingCases() {
    // Latin-1: the dashes and paired quotes are no words, so f0 gives the bigram twice around a
    // reversed one and f1 once, 3 in 2 files. In Shift-JIS the ideographic comma, the backslash
    // and the bar split words, while the backslash byte inside the first word's trail does not.
    static const std::vector<TEncodingCase> table = {
        {"Latin1",
         TTextEncoding::Latin1,
         {"It's \xC9T\xC9 -- ``it's \xE9t\xE9''", "IT'S \xE9t\xE9\n"},
         {{"it's \xE9t\xE9", 3, 2}}},
        {"ShiftJis",
         TTextEncoding::ShiftJIS,
         {"\x83\x5C\x83\x74\x83\x67\x81\x41\x83\x7C\x81\x5B\x83\x67 \x83\x41 \x83\x60",
          "\x83\x5C\x83\x74\x83\x67\\\x83\x7C\x81\x5B\x83\x67|\x83\x41 \x83\x60"},
         {{"\x83\x41 \x83\x60", 2, 2},
          {"\x83\x5C\x83\x74\x83\x67 \x83\x7C\x81\x5B\x83\x67", 2, 2},
          {"\x83\x7C\x81\x5B\x83\x67 \x83\x41", 2, 2}}},
        {"Utf8",
         TTextEncoding::Utf8,
         {"l\xE2\x80\x99home \xC3\x89t\xC3\xA9 \xE2\x80\x94 l\xE2\x80\x99Home \xC3\xA9t\xC3\xA9",
          "L\xE2\x80\x99HOME \xC3\xA9T\xC3\x89"},
         {{"l\xE2\x80\x99home \xC3\xA9t\xC3\xA9", 3, 2}}},
    };
    return table;
}

// gtest prints a failing parameter by its case name instead of its bytes.
void PrintTo(const TEncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class NgramEncodings : public ::testing::TestWithParam<TEncodingCase> {};

TEST_P(NgramEncodings, FoldsWholeCharactersOnly) {
    const TEncodingCase& c = GetParam();
    TTempDir dir;
    TNgramOptions o;
    EXPECT_EQ(ngramRows(writeFiles(dir, c.files), o, TWordRule::Linguistic, c.encoding), c.bigrams);
}

// The name generator makes each instance's test name the case name.
INSTANTIATE_TEST_SUITE_P(Encodings, NgramEncodings, ::testing::ValuesIn(encodingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// However small the budget, the runs on disk give the rows the tables in memory give: a big file
// spills tables of its own, the shared table spills, and the kept rows are sorted by runs.
TEST(Ngrams, RunsOnDiskGiveTheRowsOfMemory) {
    TTempDir dir;
    // A fixed seed makes every run count the same texts.
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int f = 0; f < 12; ++f) {
        std::string text;
        // File 3, with 6000 words against 100, is the big file that spills tables of its own.
        const int words = f == 3 ? 6000 : 100;
        // Forty distinct words, with a line break after every ninth word.
        for (int w = 0; w < words; ++w)
            text += "w" + std::to_string(random() % 40) + (w % 9 == 0 ? "\n" : " ");
        texts.push_back(text);
    }
    const auto paths = writeFiles(dir, texts);
    TNgramOptions o;
    o.minSize = 1;
    o.maxSize = 3;
    o.minFreq = 2;
    int runs = 0;
    const TRows inMemory =
        ngramRows(paths, o, TWordRule::Designed, TTextEncoding::Latin1, 2, &runs);
    // No spill folder is set yet, so nothing may go to disk.
    EXPECT_EQ(runs, 0);
    ASSERT_GT(inMemory.size(), 1000u);
    o.spillFolder = dir.path();
    // 256 KB: a big file's own runs, the shared table's and the kept rows' runs; 24 KB: more
    // runs than one merge takes, merged in groups first.
    for (std::size_t budget : {256 * 1024, 24 * 1024}) {
        o.memoryBudget = budget;
        for (int threads : {1, 2}) {
            EXPECT_EQ(
                ngramRows(paths, o, TWordRule::Designed, TTextEncoding::Latin1, threads, &runs),
                inMemory)
                << budget << " bytes, " << threads << " threads";
            // Below 100 KB, that is for 24 KB, more than 64 runs are required, and more than 12
            // for 256 KB, so both spill paths really run.
            EXPECT_GT(runs, budget < 100 * 1024 ? 64 : 12);
        }
    }
    // The runs went with the count.
    int left = 0;
    // Any file under the folder whose name starts with "run" counts as left behind.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        left += e.path().filename().string().starts_with("run");
    EXPECT_EQ(left, 0);
}

TEST(Ngrams, RefusesSizesOutOfRangeAndASpillWithoutFolder) {
    TNgramOptions o;
    o.minSize = 3;
    o.maxSize = 2;
    // A minSize above maxSize, and a minSize of 0, are refused when the counter is built.
    EXPECT_THROW(TNgramCounter{o}, std::invalid_argument);
    o.minSize = 0;
    EXPECT_THROW(TNgramCounter{o}, std::invalid_argument);
    TTempDir dir;
    o = TNgramOptions();
    // The reset options leave no spill folder; the 100-byte budget passes the constructor and is
    // refused only once counting starts.
    o.memoryBudget = 100;
    TCorpusWordPass pass(TWordRule::Designed, TTextEncoding::Latin1, 1);
    TNgramCounter counter(o);
    EXPECT_THROW(counter.count(pass, writeFiles(dir, {"a b c d e f"})), std::runtime_error);
}

// Keyed by word for lookup; operator[] on an absent word would insert an empty row.
std::map<std::string, TDispersionTable::TRow> dispersionOf(const std::vector<std::string>& paths,
                                                           TWordRule rule, TTextEncoding e) {
    TCorpusWordPass pass(rule, e, 2);
    TDispersionTable table;
    countDispersion(pass, paths, table);
    std::map<std::string, TDispersionTable::TRow> out;
    for (auto& r : table.rows())
        out[r.word] = r;
    return out;
}

TEST(Dispersion, RangeDpAndDpNormOverTheFiles) {
    TTempDir dir;
    // Files of 2 and 8 words: s = (0.2, 0.8).
    auto paths = writeFiles(dir, {"a X", "A y y y y y y y"});
    // s is each file's share of all words. For a: v = (0.5, 0.5), DP = (|0.5-0.2| + |0.5-0.8|) / 2
    // = 0.3 and DPnorm = 0.3 / (1 - 0.2) = 0.375. X folds to x, found only in f0: v = (1, 0), DP =
    // 0.8, DPnorm = 1.
    auto rows = dispersionOf(paths, TWordRule::Designed, TTextEncoding::Latin1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows["a"].count, 2);
    EXPECT_EQ(rows["a"].range, 2);
    EXPECT_NEAR(rows["a"].dp, 0.3, 1e-12);  // v = (0.5, 0.5)
    EXPECT_NEAR(rows["a"].dpNorm, 0.375, 1e-12);
    EXPECT_NEAR(rows["y"].dp, 0.2, 1e-12);  // v = (0, 1)
    EXPECT_NEAR(rows["y"].dpNorm, 0.25, 1e-12);
    EXPECT_EQ(rows["x"].range, 1);
    EXPECT_NEAR(rows["x"].dp, 0.8, 1e-12);
    EXPECT_NEAR(rows["x"].dpNorm, 1.0, 1e-12);

    // A file without words is a part (s = 0, so DPnorm = DP); one that cannot be read is none.
    paths.push_back(dir.write("empty.txt", "-- !").string());
    paths.push_back((dir.path() / "missing.txt").string());
    // Now s = (0.2, 0.8, 0): the DP of a stays 0.3, and with smallest share 0, DPnorm = 0.3 / 1.
    rows = dispersionOf(paths, TWordRule::Designed, TTextEncoding::Latin1);
    EXPECT_NEAR(rows["a"].dp, 0.3, 1e-12);
    EXPECT_NEAR(rows["a"].dpNorm, 0.3, 1e-12);

    // One file: every word is spread as the text is.
    rows = dispersionOf({paths[1]}, TWordRule::Designed, TTextEncoding::Latin1);
    // One file gives s = v = (1), so DP is 0; DPnorm is expected to be exactly 0, though 1 - min s
    // is 0 as well.
    EXPECT_NEAR(rows["y"].dp, 0.0, 1e-12);
    EXPECT_EQ(rows["y"].dpNorm, 0.0);
}

TEST(Dispersion, CountsWordsOfTheLinguisticRuleInEachEncoding) {
    TTempDir dir;
    // don't / ア (83 41) and チ (83 60) stay apart in Shift-JIS: no trail byte is folded.
    const auto latin = dispersionOf(writeFiles(dir, {"Don't don't", "don't ``x''"}),
                                    TWordRule::Linguistic, TTextEncoding::Latin1);
    // Don't folds into don't, and the paired backquotes make no word.
    EXPECT_EQ(latin.at("don't").count, 3);
    EXPECT_EQ(latin.at("don't").range, 2);
    EXPECT_EQ(latin.count("``"), 0u);
    TTempDir sjisDir;
    const auto sjis = dispersionOf(writeFiles(sjisDir, {"\x83\x41 \x83\x60\x83\x41", "\x83\x41"}),
                                   TWordRule::Linguistic, TTextEncoding::ShiftJIS);
    // ア alone occurs once in each file, while チア stays one word, so the ア inside it is not
    // counted.
    EXPECT_EQ(sjis.at("\x83\x41").count, 2);
    EXPECT_EQ(sjis.at("\x83\x41").range, 2);
    EXPECT_EQ(sjis.at("\x83\x60\x83\x41").range, 1);
    TTempDir utfDir;
    const auto utf8 = dispersionOf(writeFiles(utfDir, {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"}),
                                   TWordRule::Linguistic, TTextEncoding::Utf8);
    // The accented capitals fold into one word, and each file holds just that word, so v equals s
    // and DP is 0.
    EXPECT_EQ(utf8.at("\xC3\xA9t\xC3\xA9").range, 2);
    EXPECT_NEAR(utf8.at("\xC3\xA9t\xC3\xA9").dp, 0.0, 1e-12);
}

}  // namespace
