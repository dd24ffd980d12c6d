#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/CorpusWordList.h"
#include "analysis/DocumentWordList.h"
#include "analysis/WordListBuilder.h"
#include "analysis/WordListFile.h"
#include "analysis/WordTally.h"
#include "common/TextCodec.h"
#include "common/UnicodeTables.h"
#include "common/Utf8.h"
#include "engine/CharTable.h"
#include "search/HitTable.h"
#include "search/ScannedFiles.h"
#include "support/TempDir.h"

using namespace corvex;
using namespace corvex::test;
namespace fs = std::filesystem;

namespace {

using TCounts = std::map<std::string, std::int64_t>;

TCounts countsOf(const TCorpusWordList& list) {
    TCounts out;
    for (const auto& e : list.entries())
        out[e.word] = e.count;
    return out;
}

TCounts countsOf(const TWordTally& tally) {
    TCounts out;
    tally.forEach([&](std::string_view w, std::int64_t n) { out[std::string(w)] = n; });
    return out;
}

TCounts countText(std::string_view text, TTextEncoding encoding = TTextEncoding::Latin1) {
    TWordTally tally;
    TWordListBuilder::countText(text, tally, encoding);
    return countsOf(tally);
}

// Text of runs of bytes, each run from a few letters or from every byte value, so word and
// separator bytes of every kind meet at every offset of the pass's 64-byte steps.
std::string randomText(std::mt19937& rng, std::size_t size) {
    static const std::string kLetters = "abcdeXYZ";
    std::string text;
    while (text.size() < size) {
        const bool anyByte = rng() % 2 == 0;
        for (std::size_t n = 1 + rng() % 6; n > 0; --n)
            text += anyByte ? static_cast<char>(rng() & 0xFF) : kLetters[rng() % kLetters.size()];
    }
    return text;
}

// The words of a text, one byte at a time by the character table: the reference the pass's
// word splitting is compared with.
TCounts naiveWords(std::string_view text) {
    TCounts out;
    std::string word;
    for (char c : text) {
        if (isWordChar(c)) {
            word += c;
        } else if (!word.empty()) {
            ++out[word];
            word.clear();
        }
    }
    if (!word.empty()) ++out[word];
    return out;
}

// The words of UTF-8 text, one character at a time: a run of characters the engine calls word
// characters; a byte that begins no character reads as U+FFFD, which is none.
TCounts naiveUtf8Words(std::string_view text) {
    TCounts out;
    std::string word;
    for (std::size_t i = 0; i < text.size();) {
        const TUtf8Char c = decodeUtf8(text, i);
        const auto n = static_cast<std::size_t>(c.length);
        if (unicode::isWord(c.cp)) {
            if (word.size() + n <= TCorpusWordList::kMaxWordBytes) word.append(text.substr(i, n));
        } else if (!word.empty()) {
            ++out[word];
            word.clear();
        }
        i += n;
    }
    if (!word.empty()) ++out[word];
    return out;
}

// UTF-8 text from pieces that put every kind of character and broken sequence at every offset
// of a block and of the pass's 64-byte steps: ASCII letters and separators, letters of two,
// three and four bytes, a combining mark, curly quotes and dashes, a no-break space, a lone
// lead byte, a lone continuation byte, a sequence cut short before a letter, an overlong form
// and a surrogate.
std::string randomUtf8Text(std::mt19937& rng, std::size_t size) {
    static const char* const kPieces[] = {"a",
                                          "Zq",
                                          "7",
                                          " ",
                                          ".",
                                          "\r\n",
                                          "\xc3\xa9",
                                          "\xc3\x89",
                                          "\xce\xa3",
                                          "\xe6\x97\xa5",
                                          "\xe8\xaa\x9e",
                                          "\xf0\x9d\x90\x80",
                                          "\xcc\x81",
                                          "\xe2\x80\x9c",
                                          "\xe2\x80\x94",
                                          "\xc2\xa0",
                                          "\xc3",
                                          "\xa9",
                                          "\xe2\x80",
                                          "\xc0\xaf",
                                          "\xed\xa0\x80",
                                          "\xff"};
    std::string text;
    while (text.size() < size)
        text += kPieces[rng() % std::size(kPieces)];
    return text;
}

}  // namespace

TEST(WordTally, CountsLikeAMapThroughGrowth) {
    std::mt19937 rng(7);
    TWordTally tally;
    TCounts expected;
    for (int i = 0; i < 20000; ++i) {
        std::string w(1 + rng() % 12, 'a');
        for (char& c : w)
            c = static_cast<char>('a' + rng() % 4);
        tally.add(w);
        ++expected[w];
    }
    EXPECT_EQ(countsOf(tally), expected);
    EXPECT_EQ(tally.total(), 20000);
    EXPECT_EQ(tally.count("zz"), 0);

    TWordTally other;
    other.add("abc", 5);
    other.add("new", 2);
    tally.merge(other);
    EXPECT_EQ(tally.count("abc"), expected["abc"] + 5);
    EXPECT_EQ(tally.count("new"), 2);
    EXPECT_EQ(tally.total(), 20007);
}

TEST(CorpusWordList, WordsAreRunsOfWordCharactersAsTheCollocatesAre) {
    using namespace std::literals;
    struct TCase {
        std::string_view text;
        TCounts words;
    };
    const TCase cases[] = {
        {"rock-and-roll"sv, {{"rock", 1}, {"and", 1}, {"roll", 1}}},
        {"don't, isn't"sv, {{"don", 1}, {"t", 2}, {"isn", 1}}},
        {"Caf\xe9 \xc0 3\xd7"
         "2"sv,
         {{"Caf\xe9", 1}, {"\xc0", 1}, {"3", 1}, {"2", 1}}},
        {"a_b `q` 24/7"sv, {{"a", 1}, {"b", 1}, {"`q`", 1}, {"24", 1}, {"7", 1}}},
        {"end\r\nnext\0last"sv, {{"end", 1}, {"next", 1}, {"last", 1}}},
        {""sv, {}},
        {" \r\n.,"sv, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(countText(c.text), c.words);
    }
}

TEST(CorpusWordList, FoldsAndSumsAsCountedWordsAreFolded) {
    const TCorpusWordList raw(std::vector<TCorpusWordList::TEntry>{
        {"The", 2}, {"the", 3}, {"THE", 1}, {"Caf\xc9", 1}, {"caf\xe9", 1}, {"\xd7x", 1}});
    EXPECT_EQ(raw.total(), 9);

    const TCorpusWordList latin1 = raw.folded(TTextEncoding::Latin1);
    EXPECT_EQ(countsOf(latin1), (TCounts{{"the", 6}, {"caf\xe9", 2}, {"\xd7x", 1}}));
    EXPECT_EQ(latin1.total(), 9);
    EXPECT_EQ(latin1.frequency("the"), 6);
    EXPECT_EQ(latin1.frequency("The"), 0);

    // In Shift-JIS only ASCII letters fold: 0xC9 is a katakana there, not an accented E.
    const TCorpusWordList sjis = raw.folded(TTextEncoding::ShiftJIS);
    EXPECT_EQ(sjis.frequency("caf\xc9"), 1);
    EXPECT_EQ(sjis.frequency("the"), 6);

    // A UTF-8 list folds by characters (É to é, Σ to σ, final ς to σ) and says so whatever the
    // setting.
    TCorpusWordList utf8(std::vector<TCorpusWordList::TEntry>{{"Caf\xc3\xa9", 1},
                                                              {"CAF\xc3\x89", 2},
                                                              {"\xce\xa3\xce\x9f\xce\xa3", 1},
                                                              {"\xcf\x83\xce\xbf\xcf\x82", 1}});
    utf8.utf8 = true;
    EXPECT_EQ(utf8.encodingFor(TTextEncoding::Latin1), TTextEncoding::Utf8);
    EXPECT_EQ(utf8.encodingFor(TTextEncoding::Auto), TTextEncoding::Utf8);
    const TCorpusWordList utf8Folded = utf8.folded(utf8.encodingFor(TTextEncoding::Auto));
    EXPECT_EQ(countsOf(utf8Folded), (TCounts{{"caf\xc3\xa9", 3}, {"\xcf\x83\xce\xbf\xcf\x83", 2}}));
    EXPECT_TRUE(utf8Folded.utf8);
    EXPECT_EQ(raw.encodingFor(TTextEncoding::Auto), TTextEncoding::Latin1);

    // By count, then by bytes; a prefix sums every word it begins.
    const TCorpusWordList list(std::vector<TCorpusWordList::TEntry>{
        {"b", 2}, {"a", 2}, {"ab", 5}, {"abc", 1}, {"abd", 1}, {"ac", 9}});
    std::vector<std::string> order;
    for (std::size_t i : list.byCount())
        order.push_back(list.entries()[i].word);
    EXPECT_EQ(order, (std::vector<std::string>{"ac", "ab", "a", "b", "abc", "abd"}));
    EXPECT_EQ(list.prefixFrequency("ab"), 7);
    EXPECT_EQ(list.prefixFrequency("b"), 2);
    EXPECT_EQ(list.prefixFrequency("abz"), 0);
}

TEST(WordListBuilder, BlockBoundariesAndThreadsChangeNoCount) {
    TTempDir dir;
    std::mt19937 rng(11);
    std::vector<std::string> paths;
    TCounts expected;
    for (int f = 0; f < 6; ++f) {
        const std::string text = randomText(rng, 500 + f * 300);
        paths.push_back(dir.write("f" + std::to_string(f) + ".txt", text).string());
        for (const auto& [w, n] : naiveWords(text))
            expected[w] += n;
        EXPECT_EQ(countText(text), naiveWords(text));
    }
    // The first file again: a file listed twice is counted twice.
    paths.push_back(paths.front());
    for (const auto& [w, n] : naiveWords(readFile(paths.front())))
        expected[w] += n;

    for (int threads : {1, 3}) {
        for (std::size_t block :
             {std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{4096}}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + " block " + std::to_string(block));
            TWordListBuilder builder(threads);
            builder.setBlockSize(block);
            const TWordListOutcome outcome = builder.build(paths);
            ASSERT_TRUE(outcome.list);
            EXPECT_EQ(countsOf(outcome.list->list), expected);
            EXPECT_EQ(outcome.unreadable, 0);
            ASSERT_EQ(outcome.list->files.size(), paths.size());
            EXPECT_EQ(outcome.list->files[2], TFileStamp::of(paths[2]));
        }
    }
}

TEST(WordListBuilder, LongWordsAreCutAndAcrossBlocksStillCountedOnce) {
    TTempDir dir;
    const std::string longWord(600, 'x');
    const auto path = dir.write("long.txt", "a " + longWord + " b " + longWord + "y\r\n");
    for (std::size_t block : {std::size_t{5}, std::size_t{1000}}) {
        TWordListBuilder builder(1);
        builder.setBlockSize(block);
        const TWordListOutcome outcome = builder.build({path.string()});
        ASSERT_TRUE(outcome.list);
        EXPECT_EQ(countsOf(outcome.list->list),
                  (TCounts{{"a", 1}, {"b", 1}, {std::string(255, 'x'), 2}}));
    }
}

TEST(WordListBuilder, Utf8WordsAreRunsOfLettersMarksAndDigitsOfAnyScript) {
    using namespace std::literals;
    struct TCase {
        const char* what;
        std::string_view text;
        TCounts words;
    };
    const TCase cases[] = {
        {"accented letters",
         "Caf\xc3\xa9 na\xc3\xafve CAF\xc3\x89"sv,
         {{"Caf\xc3\xa9", 1}, {"na\xc3\xafve", 1}, {"CAF\xc3\x89", 1}}},
        {"a combining mark stays in its word", "cafe\xcc\x81 s"sv, {{"cafe\xcc\x81", 1}, {"s", 1}}},
        {"a CJK run and Greek",
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x80\x82\xce\x9a\xce\xb1\xce\xb9"sv,
         {{"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 1}, {"\xce\x9a\xce\xb1\xce\xb9", 1}}},
        {"curly quotes, an em dash and a no-break space",
         "\xe2\x80\x9c"
         "caf\xc3\xa9\xe2\x80\x9d th\xc3\xa9\xe2\x80\x94"
         "caf\xc3\xa9\xc2\xa0noir"sv,
         {{"caf\xc3\xa9", 2}, {"th\xc3\xa9", 1}, {"noir", 1}}},
        {"digits of any script; the grave accent and the underscore are no letters",
         "x\xd9\xa3\xd9\xa4 `q` a_b 24"sv,
         {{"x\xd9\xa3\xd9\xa4", 1}, {"q", 1}, {"a", 1}, {"b", 1}, {"24", 1}}},
        {"bytes of no character end words",
         "ab\xff"
         "cd caf\xe9"
         "s \xc0\xaf"
         "x \xed\xa0\x80"
         "y"sv,
         {{"ab", 1}, {"cd", 1}, {"caf", 1}, {"s", 1}, {"x", 1}, {"y", 1}}},
        {"a sequence cut short by a letter, and at the end of the text",
         "ab\xe2\x80q r\xc3"sv,
         {{"ab", 1}, {"q", 1}, {"r", 1}}},
        {"a four-byte letter", "\xf0\x9d\x90\x80x y"sv, {{"\xf0\x9d\x90\x80x", 1}, {"y", 1}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(countText(c.text, TTextEncoding::Utf8), c.words);
    }
    // The byte rule is untouched: there 0xC3 is a letter, 0xA9 (the copyright sign) is none, and
    // the quotes' lead bytes are letters that glue to the word.
    EXPECT_EQ(countText("\xe2\x80\x9c"
                        "caf\xc3\xa9\xe2\x80\x9d"sv,
                        TTextEncoding::Latin1),
              (TCounts{{"\xe2", 2}, {"caf\xc3", 1}}));
}

TEST(WordListBuilder, Utf8CharactersSplitAcrossBlocksAndStepsStayWhole) {
    TTempDir dir;
    std::mt19937 rng(23);
    std::vector<std::string> paths;
    TCounts expected;
    for (int f = 0; f < 5; ++f) {
        const std::string text = randomUtf8Text(rng, 300 + f * 250);
        paths.push_back(dir.write("u" + std::to_string(f) + ".txt", text).string());
        for (const auto& [w, n] : naiveUtf8Words(text))
            expected[w] += n;
        EXPECT_EQ(countText(text, TTextEncoding::Utf8), naiveUtf8Words(text));
    }
    for (int threads : {1, 2}) {
        for (std::size_t block : {1, 2, 3, 5, 63, 64, 65, 4096}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + " block " + std::to_string(block));
            TWordListBuilder builder(threads);
            builder.setEncoding(TTextEncoding::Utf8);
            builder.setBlockSize(block);
            const TWordListOutcome outcome = builder.build(paths);
            ASSERT_TRUE(outcome.list);
            EXPECT_TRUE(outcome.list->list.utf8);
            EXPECT_EQ(countsOf(outcome.list->list), expected);
        }
    }
}

TEST(WordListBuilder, LongUtf8WordsAreCutAtACharacterBoundary) {
    TTempDir dir;
    // 300 two-byte letters: 255 bytes would end inside the 128th, so the word keeps 127 (254
    // bytes). 100 three-byte letters fill exactly 255 bytes with 85.
    std::string accents, ideographs;
    for (int i = 0; i < 300; ++i)
        accents += "\xc3\xa9";
    for (int i = 0; i < 100; ++i)
        ideographs += "\xe8\xaa\x9e";
    const TCounts expected{{accents.substr(0, 254), 2}, {ideographs.substr(0, 255), 1}, {"b", 1}};
    const std::string text = accents + " b " + ideographs + "\xe2\x80\x94" + accents;
    EXPECT_EQ(countText(text, TTextEncoding::Utf8), expected);
    for (std::size_t block :
         {std::size_t{1}, std::size_t{5}, std::size_t{255}, std::size_t{1000}}) {
        SCOPED_TRACE("block " + std::to_string(block));
        TWordListBuilder builder(1);
        builder.setEncoding(TTextEncoding::Utf8);
        builder.setBlockSize(block);
        const TWordListOutcome outcome = builder.build({dir.write("long.txt", text).string()});
        ASSERT_TRUE(outcome.list);
        EXPECT_EQ(countsOf(outcome.list->list), expected);
    }
}

namespace {

class TRecordingObserver : public TWordListObserver {
  public:
    void progress(const TWordListProgress& p) override {
        last = p;
        ++calls;
        thread = std::this_thread::get_id();
    }
    TWordListProgress last;
    int calls = 0;
    std::thread::id thread;
};

}  // namespace

// Shift-JIS words are runs of letters and digits taken whole: kana, kanji, ー, full-width and
// ASCII letters and digits, half-width katakana; not punctuation, symbols or spaces, and a trail
// byte is no separator and no letter of its own (by the byte rule ファイル gave ｌ, t, C
// fragments).
TEST(WordListBuilder, ShiftJisWordsAreWholeCharacters) {
    const auto sj = [](const char* utf8) { return utf8ToBytes(utf8, TTextEncoding::ShiftJIS); };
    struct {
        const char* text;
        std::vector<const char*> words;
    } cases[] = {
        {"このファイルを開く。", {"このファイルを開く"}},
        {"この ファイル を 開く 。", {"この", "ファイル", "を", "開く"}},
        {"GNU/Linux、ｍａｎ（１）ｶﾀｶﾅ", {"GNU", "Linux", "ｍａｎ", "１", "ｶﾀｶﾅ"}},
        {"ソ\\ポ|表 ソ", {"ソ", "ポ", "表", "ソ"}},
        {"「引用」・点　空白※", {"引用", "点", "空白"}},
        {"ー々 x", {"ー々", "x"}},
    };
    for (const auto& c : cases) {
        TCounts expected;
        for (const char* w : c.words)
            ++expected[sj(w)];
        EXPECT_EQ(countText(sj(c.text), TTextEncoding::ShiftJIS), expected) << c.text;
    }

    // Blocks that end between a lead byte and its trail byte.
    TTempDir dir;
    std::string japanese;
    for (int i = 0; i < 200; ++i)
        japanese += sj(i % 3 ? "漢字 ソ\\ポ、ｶﾅ " : "表示。");
    const auto a = dir.write("ja.txt", japanese).string();
    const TCounts words = {
        {sj("漢字"), 133}, {sj("ソ"), 133}, {sj("ポ"), 133}, {sj("ｶﾅ"), 133}, {sj("表示"), 67}};
    for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
        TWordListBuilder builder(1);
        builder.setEncoding(TTextEncoding::ShiftJIS);
        builder.setBlockSize(block);
        const TWordListOutcome outcome = builder.build({a});
        ASSERT_TRUE(outcome.list);
        EXPECT_EQ(countsOf(outcome.list->list), words) << "block " << block;
    }
    // Under Auto a file that reads as Shift-JIS is counted by characters, a Latin-1 file beside
    // it by the byte rule.
    const auto b = dir.write("fr.txt", "caf\xe9 na\xefve").string();
    TWordListBuilder builder(1);
    builder.setEncoding(TTextEncoding::Auto);
    const TWordListOutcome outcome = builder.build({a, b});
    ASSERT_TRUE(outcome.list);
    EXPECT_TRUE(outcome.list->list.shiftJisWords);
    TCounts both = words;
    both["caf\xe9"] = 1;
    both["na\xefve"] = 1;
    EXPECT_EQ(countsOf(outcome.list->list), both);
}

TEST(WordListBuilder, ReportsProgressStopsAndSkipsUnreadableFiles) {
    TTempDir dir;
    const auto a = dir.write("a.txt", "one two two").string();
    const std::string missing = (dir / "gone.txt").string();
    const auto folder = (dir / "sub").string();
    fs::create_directories(folder);

    TRecordingObserver observer;
    TWordListBuilder builder(2);
    builder.setObserver(&observer);
    const TWordListOutcome outcome = builder.build({a, missing, folder});
    ASSERT_TRUE(outcome.list);
    EXPECT_EQ(countsOf(outcome.list->list), (TCounts{{"one", 1}, {"two", 2}}));
    EXPECT_EQ(outcome.unreadable, 2);
    EXPECT_EQ(outcome.list->files[1].size, -1);
    EXPECT_EQ(outcome.list->files[2].size, -1);
    // The last report is the whole pass, from the thread that ran it.
    ASSERT_GE(observer.calls, 1);
    EXPECT_EQ(observer.last.filesDone, 3);
    EXPECT_EQ(observer.last.percent(), 100);
    EXPECT_EQ(observer.last.bytesRead, 11);
    EXPECT_EQ(observer.thread, std::this_thread::get_id());

    std::atomic<bool> stop{true};
    builder.setCancelFlag(&stop);
    const TWordListOutcome stopped = builder.build({a});
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.list);
}

TEST(WordListFile, RoundTripsAndRefusesADamagedFile) {
    TTempDir dir;
    TStampedWordList stamped;
    stamped.list = TCorpusWordList(std::vector<TCorpusWordList::TEntry>{
        {"the", 7}, {"Caf\xe9", 2}, {std::string(255, 'z'), 1}});
    stamped.list.shiftJisFiles = 1;
    stamped.list.otherHighFiles = 3;
    stamped.files = {{"/corpus/a.txt", 120, 1700000000123456789}, {"/corpus/gone.txt", -1, 0}};
    const fs::path file = dir / TWordListFile::kFileName;
    TWordListFile::write(file, stamped);

    const auto back = TWordListFile::read(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(countsOf(back->list), countsOf(stamped.list));
    EXPECT_EQ(back->list.total(), 10);
    EXPECT_EQ(back->list.shiftJisFiles, 1);
    EXPECT_EQ(back->list.otherHighFiles, 3);
    EXPECT_EQ(back->files, stamped.files);
    EXPECT_FALSE(back->list.utf8);

    const std::string bytes = readFile(file);

    // The word rule travels with the list; a file of version 1 (without that field) was counted
    // by the byte rule.
    TStampedWordList utf8 = stamped;
    utf8.list.utf8 = true;
    TWordListFile::write(file, utf8);
    ASSERT_TRUE(TWordListFile::read(file));
    EXPECT_TRUE(TWordListFile::read(file)->list.utf8);
    std::string version1 = bytes.substr(0, 12) + bytes.substr(16);
    version1[8] = 1;
    const auto old = TWordListFile::parse(version1);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->list.utf8);
    EXPECT_EQ(countsOf(old->list), countsOf(stamped.list));

    EXPECT_FALSE(TWordListFile::read(dir / "missing.bin"));
    struct TDamage {
        const char* what;
        std::string bytes;
    };
    std::string flippedCount = bytes;
    flippedCount[flippedCount.size() - 8] ^= 2;  // the last word's count no longer adds up
    std::string badVersion = bytes;
    badVersion[8] = 9;
    std::string badRule = bytes;
    badRule[12] = 5;  // the word rule after the version: 0 or 1
    const TDamage damages[] = {{"cut", bytes.substr(0, bytes.size() - 3)},
                               {"count", flippedCount},
                               {"version", badVersion},
                               {"rule", badRule},
                               {"trailing", bytes + "x"},
                               {"empty", ""}};
    for (const TDamage& d : damages) {
        SCOPED_TRACE(d.what);
        writeFile(file, d.bytes);
        EXPECT_FALSE(TWordListFile::read(file));
    }
}

namespace {

// A search result's scanned-file table in `folder`: a heading row and a row per file.
void writeFileTable(const fs::path& folder, const std::vector<std::string>& files) {
    TFileInfoTable table;
    table.create(folder);
    table.appendHeading("Direct", "/corpus/*.txt", false);
    for (const std::string& f : files)
        table.appendFile(f, 0, false);
    table.close();
}

void setModified(const fs::path& file, std::int64_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

}  // namespace

TEST(DocumentWordList, KeepsTheListAndMakesItAgainWhenAFileChanged) {
    TTempDir corpus, run;
    const auto a = corpus.write("a.txt", "the cat").string();
    const auto b = corpus.write("b.txt", "the dog").string();
    setModified(a, 1600000000);
    setModified(b, 1600000000);
    writeFileTable(run.path(), {a, b});
    EXPECT_EQ(TDocumentWordList::corpusFiles(run.path()), (std::vector<std::string>{a, b}));

    TWordListBuilder builder(2);
    auto first = TDocumentWordList::obtain(run.path(), builder);
    ASSERT_TRUE(first.list);
    EXPECT_TRUE(first.rebuilt);
    EXPECT_EQ(countsOf(*first.list), (TCounts{{"cat", 1}, {"dog", 1}, {"the", 2}}));
    ASSERT_TRUE(fs::exists(run / TWordListFile::kFileName));

    // Unchanged files: the kept member is the list. A member that says otherwise than the files
    // proves it is read rather than counted again.
    auto kept = *TWordListFile::read(run / TWordListFile::kFileName);
    kept.list = TCorpusWordList(std::vector<TCorpusWordList::TEntry>{{"kept", 1}});
    TWordListFile::write(run / TWordListFile::kFileName, kept);
    auto second = TDocumentWordList::obtain(run.path(), builder);
    ASSERT_TRUE(second.list);
    EXPECT_FALSE(second.rebuilt);
    EXPECT_EQ(countsOf(*second.list), (TCounts{{"kept", 1}}));

    // The same size with another time, another size, a file gone, or another file list: each
    // makes the list again from the files.
    writeFile(a, "the rat");
    setModified(a, 1600000000);
    EXPECT_FALSE(TDocumentWordList::obtain(run.path(), builder).rebuilt)
        << "size and time alike: the kept list stands";
    setModified(a, 1600000060);
    auto changed = TDocumentWordList::obtain(run.path(), builder);
    EXPECT_TRUE(changed.rebuilt);
    EXPECT_EQ(countsOf(*changed.list), (TCounts{{"dog", 1}, {"rat", 1}, {"the", 2}}));

    writeFile(b, "the dog barked");
    setModified(b, 1600000000);
    EXPECT_TRUE(TDocumentWordList::obtain(run.path(), builder).rebuilt);

    fs::remove(b);
    auto gone = TDocumentWordList::obtain(run.path(), builder);
    EXPECT_TRUE(gone.rebuilt);
    EXPECT_EQ(gone.unreadable, 1);
    EXPECT_FALSE(TDocumentWordList::obtain(run.path(), builder).rebuilt)
        << "a file that is still gone changes nothing";

    EXPECT_TRUE(TDocumentWordList::obtain(run.path(), {a}, builder).rebuilt);

    // A stopped pass leaves the kept member as it was.
    const std::string before = readFile(run / TWordListFile::kFileName);
    setModified(a, 1600000120);
    std::atomic<bool> stop{true};
    builder.setCancelFlag(&stop);
    auto stopped = TDocumentWordList::obtain(run.path(), {a}, builder);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.list);
    EXPECT_EQ(readFile(run / TWordListFile::kFileName), before);
}

TEST(DocumentWordList, AListOfTheOtherWordRuleIsCountedAgain) {
    TTempDir corpus, run;
    const auto a = corpus.write("a.txt", "Caf\xc3\xa9 caf\xc3\xa9").string();
    writeFileTable(run.path(), {a});

    TWordListBuilder bytes(1);
    const auto first = TDocumentWordList::obtain(run.path(), bytes);
    ASSERT_TRUE(first.list);
    EXPECT_EQ(first.list->frequency("Caf\xc3"), 1);  // 0xA9 is no Latin-1 letter
    EXPECT_FALSE(first.list->utf8);

    // The same files read as UTF-8 (the document was searched so): the byte rule's list is not
    // the list, though every file is unchanged.
    TWordListBuilder utf8(1);
    utf8.setEncoding(TTextEncoding::Utf8);
    const auto second = TDocumentWordList::obtain(run.path(), utf8);
    ASSERT_TRUE(second.list);
    EXPECT_TRUE(second.rebuilt);
    EXPECT_TRUE(second.list->utf8);
    EXPECT_EQ(countsOf(*second.list), (TCounts{{"Caf\xc3\xa9", 1}, {"caf\xc3\xa9", 1}}));
    EXPECT_FALSE(TDocumentWordList::obtain(run.path(), utf8).rebuilt);
    EXPECT_TRUE(TDocumentWordList::obtain(run.path(), bytes).rebuilt);
    // A list of the byte rule is not the list of Shift-JIS text read by characters.
    TWordListBuilder japanese(1);
    japanese.setEncoding(TTextEncoding::ShiftJIS);
    EXPECT_TRUE(TDocumentWordList::obtain(run.path(), japanese).rebuilt);
    EXPECT_FALSE(TDocumentWordList::obtain(run.path(), japanese).rebuilt);
}

// The corpus of a result is every file its search read, not only those with hits; a document
// made before that was recorded (or with a damaged record) falls back to the files with hits.
TEST(DocumentWordList, TheCorpusIsEveryFileTheSearchScanned) {
    TTempDir corpus, run;
    const auto hits = corpus.write("hits.txt", "the jury sat").string();
    const auto none = corpus.write("none.txt", "the town slept").string();
    writeFileTable(run.path(), {hits});
    EXPECT_FALSE(TDocumentWordList::scannedFilesKept(run.path()));
    EXPECT_EQ(TDocumentWordList::corpusFiles(run.path()), (std::vector<std::string>{hits}));

    TScannedFiles::write(run / TScannedFiles::kFileName, {hits, none});
    EXPECT_TRUE(TDocumentWordList::scannedFilesKept(run.path()));
    EXPECT_EQ(TDocumentWordList::corpusFiles(run.path()), (std::vector<std::string>{hits, none}));
    TWordListBuilder builder(1);
    const auto list = TDocumentWordList::obtain(run.path(), builder);
    ASSERT_TRUE(list.list);
    EXPECT_EQ(list.list->total(), 6);
    EXPECT_EQ(list.list->frequency("the"), 2);

    writeFile(run / TScannedFiles::kFileName, "CVXFILES but cut short");
    EXPECT_EQ(TDocumentWordList::corpusFiles(run.path()), (std::vector<std::string>{hits}));
}

// The record is read from documents of anyone: whatever it holds is a list or nothing, never a
// huge reservation or a path with a NUL.
TEST(ScannedFiles, RoundTripsAndRefusesWhatIsNoList) {
    const std::vector<std::string> paths = {"/corpus/a.txt", "/corpus/\xe6\x97\xa5.txt"};
    const std::string good = TScannedFiles::serialize(paths);
    EXPECT_EQ(TScannedFiles::parse(good), paths);
    EXPECT_EQ(TScannedFiles::parse(TScannedFiles::serialize({})), std::vector<std::string>{});
    auto withCount = [](std::string bytes, std::uint64_t count) {
        for (int i = 0; i < 8; ++i)
            bytes[12 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
        return bytes;
    };
    std::string nul = good;
    nul[24] = '\0';
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"another signature", "CVXWORDS" + good.substr(8)},
        {"another version", good.substr(0, 8) + std::string("\x02\0\0\0", 4) + good.substr(12)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"bytes after the last path", good + "x"},
        {"a count far beyond the bytes", withCount(good, std::uint64_t{1} << 60)},
        {"a negative count", withCount(good, ~std::uint64_t{0})},
        {"a count of one more", withCount(good, 3)},
        {"a NUL in a path", nul},
    };
    for (const auto& c : bad)
        EXPECT_FALSE(TScannedFiles::parse(c.bytes)) << c.what;
}

TEST(DocumentWordList, AFolderWithoutAScannedFileTableIsNoResult) {
    TTempDir run;
    TWordListBuilder builder(1);
    EXPECT_THROW(TDocumentWordList::obtain(run.path(), builder), EWordList);
}
