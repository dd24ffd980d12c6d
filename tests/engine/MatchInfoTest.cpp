#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ScanFixtures.h"
#include "engine/LingBufferTxtFile.h"
#include "engine/MatchInfo.h"

using namespace corvex;
using corvex::testing::TTempFolder;

namespace {

// Reads up to the byte at file index lastIndex (0-based) and fills the record for the hit of
// n bytes that ends there.
TMatchInfo fillAt(const std::string& path, std::int64_t lastIndex, int n, int mode,
                  TBufferOptions options = {}) {
    TLingBufferTxtFile buffer(path, options);
    while (buffer.position() < lastIndex + 1)
        buffer.readNext();
    TMatchInfo info;
    fillMatchInfo(info, buffer, n, mode);
    return info;
}

// The hit is the first occurrence of hit in content.
TMatchInfo fillHit(const TTempFolder& dir, const std::string& content, const std::string& hit,
                   int mode = 1) {
    const auto start = content.find(hit);
    EXPECT_NE(start, std::string::npos) << hit;
    return fillAt(dir.write("hit.txt", content), static_cast<std::int64_t>(start + hit.size()) - 1,
                  static_cast<int>(hit.size()), mode);
}

std::string kwic(const std::string& left, const std::string& right) {
    std::string line = std::string(99 - left.size(), ' ') + left + right;
    return line + std::string(220 - line.size(), ' ');
}

struct TWords {
    std::vector<std::string> words;
    std::vector<int> columns;
    bool operator==(const TWords&) const = default;
};

TWords leftWords(const TMatchInfo& info) {
    TWords w;
    for (int n = 1; n <= 5 && !info.collocateL(n).empty(); ++n) {
        w.words.push_back(info.collocateL(n).str());
        w.columns.push_back(info.collocateLStartPos(n));
    }
    return w;
}

TWords rightWords(const TMatchInfo& info) {
    TWords w;
    for (int n = 1; n <= 5 && !info.collocateR(n).empty(); ++n) {
        w.words.push_back(info.collocateR(n).str());
        w.columns.push_back(info.collocateRStartPos(n));
    }
    return w;
}

std::ostream& operator<<(std::ostream& os, const TWords& w) {
    for (std::size_t i = 0; i < w.words.size(); ++i)
        os << w.words[i] << "@" << w.columns[i] << " ";
    return os;
}

// Everything the window decides (not the file name, line or byte position).
void expectSameConcordance(const TMatchInfo& got, const TMatchInfo& want, const std::string& what) {
    EXPECT_EQ(got.ConcordanceLine.view(), want.ConcordanceLine.view()) << what;
    EXPECT_EQ(got.PrimaryKeyword.view(), want.PrimaryKeyword.view()) << what;
    EXPECT_EQ(leftWords(got), leftWords(want)) << what;
    EXPECT_EQ(rightWords(got), rightWords(want)) << what;
    EXPECT_EQ(got.PKRightDelimiters.view(), want.PKRightDelimiters.view()) << what;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

}  // namespace

TEST(MatchInfo, HitAtFileStart) {
    TTempFolder dir;
    const auto info = fillHit(dir, "dog ran home", "dog");
    // The synthetic space is the whole left context; the appended LF shows as the last space.
    EXPECT_EQ(info.ConcordanceLine.view(), kwic(" ", "dog ran home "));
    EXPECT_EQ(info.ConcordanceLine.view().substr(99, 3), "dog");
    EXPECT_EQ(info.PrimaryKeyword, "dog");
    EXPECT_EQ(info.PrimaryKeywordBytePos, 0u);
    EXPECT_EQ(info.LineNo, 1u);
    EXPECT_EQ(info.FileName, dir.file("hit.txt"));
    EXPECT_EQ(leftWords(info), TWords{});
    EXPECT_EQ(rightWords(info), (TWords{{"ran", "home"}, {4, 8}}));
    EXPECT_EQ(info.PKRightDelimiters, " ");
}

TEST(MatchInfo, LineBreakAfterHitAndLineNumber) {
    TTempFolder dir;
    const auto info = fillHit(dir, "first\r\nthe dog\r\nran off", "dog");
    EXPECT_EQ(info.ConcordanceLine.view(), kwic(" first the ", "dog ran off "));
    EXPECT_EQ(info.PKRightDelimiters, "\r\n");
    EXPECT_EQ(info.LineNo, 2u);
    EXPECT_EQ(info.PrimaryKeywordBytePos, 11u);
    EXPECT_EQ(info.PrimaryKeywordBytePos64, 11);
    EXPECT_EQ(leftWords(info), (TWords{{"the", "first"}, {-4, -10}}));
    EXPECT_EQ(rightWords(info), (TWords{{"ran", "off"}, {4, 8}}));
}

TEST(MatchInfo, RightCollocateModes) {
    TTempFolder dir;
    struct {
        std::string content, hit;
        int mode;
        std::string keyword;
        TWords right;
    } cases[] = {
        {"I love New York city now",
         "New York",
         0,
         "New York",
         {{"York", "city", "now"}, {4, 9, 14}}},
        {"I love New York city now", "New York", 1, "New York", {{"city", "now"}, {9, 14}}},
        // A line break inside the hit: one space in the line and in the keyword.
        {"I love New\r\nYork city now", "New\r\nYork", 1, "New York", {{"city", "now"}, {9, 14}}},
        {"I love New\nYork city now", "New\nYork", 1, "New York", {{"city", "now"}, {9, 14}}},
        {"I love New\r\nYork city now",
         "New\r\nYork",
         0,
         "New York",
         {{"York", "city", "now"}, {4, 9, 14}}},
        // Mode 1 starts at the hit's last byte, even when its last word is one byte long.
        {"so big A dog now", "big A", 1, "big A", {{"dog", "now"}, {6, 10}}},
        // Words glued to the hit belong to it on both sides.
        {"xx hotdogs yy", "dog", 0, "dog", {{"yy"}, {5}}},
        {"xx hotdogs yy", "dog", 1, "dog", {{"yy"}, {5}}},
    };
    for (const auto& c : cases) {
        const auto info = fillHit(dir, c.content, c.hit, c.mode);
        EXPECT_EQ(info.PrimaryKeyword.view(), c.keyword) << c.content << " mode " << c.mode;
        EXPECT_EQ(rightWords(info), c.right) << c.content << " mode " << c.mode;
    }
    const auto glued = fillHit(dir, "xx hotdogs yy", "dog");
    EXPECT_EQ(leftWords(glued), (TWords{{"xx"}, {-6}}));
    EXPECT_EQ(glued.ConcordanceLine.view(), kwic(" xx hot", "dogs yy "));
}

TEST(MatchInfo, WhiteSpaceCollapsesAndMovesColumns) {
    TTempFolder dir;
    const auto info = fillHit(dir, std::string("alpha  beta\t\tgamma dog \0\r\n\t x", 29), "dog");
    EXPECT_EQ(info.ConcordanceLine.view(), kwic(" alpha beta gamma ", "dog x "));
    EXPECT_EQ(leftWords(info), (TWords{{"gamma", "beta", "alpha"}, {-6, -11, -17}}));
    EXPECT_EQ(rightWords(info), (TWords{{"x"}, {4}}));
    EXPECT_EQ(info.PKRightDelimiters.view(), std::string(" \0\r\n\t", 5));
}

TEST(MatchInfo, FiveWordsASideAndFortyBytesAWord) {
    TTempFolder dir;
    auto info = fillHit(dir, "l6 l5 l4 l3 l2 l1 dog r1 r2 r3 r4 r5 r6", "dog");
    EXPECT_EQ(leftWords(info), (TWords{{"l1", "l2", "l3", "l4", "l5"}, {-3, -6, -9, -12, -15}}));
    EXPECT_EQ(rightWords(info), (TWords{{"r1", "r2", "r3", "r4", "r5"}, {4, 7, 10, 13, 16}}));

    info = fillHit(dir, std::string(50, 'k') + " dog " + std::string(45, 'm'), "dog");
    EXPECT_EQ(info.Collocate1L, std::string(40, 'k'));
    EXPECT_EQ(info.Collocate1LStartPos, -51);
    EXPECT_EQ(info.Collocate1R, std::string(40, 'm'));
}

TEST(MatchInfo, ContextLimitsAndWordsBeyondThem) {
    TTempFolder dir;
    auto info = fillHit(dir, std::string(200, ',') + "dog" + std::string(200, ';'), "dog");
    EXPECT_EQ(info.ConcordanceLine.view(), std::string(99, ',') + "dog" + std::string(118, ';'));

    // Words past the examined bytes get the outermost column reached.
    info =
        fillHit(dir, "far" + std::string(150, ',') + "dog" + std::string(150, ';') + "near", "dog");
    EXPECT_EQ(leftWords(info), (TWords{{"far"}, {-99}}));
    EXPECT_EQ(rightWords(info), (TWords{{"near"}, {121}}));
    EXPECT_EQ(info.PKRightDelimiters, ";;;;;");
}

TEST(MatchInfo, WordAtTheDataEndIsStored) {
    // A window whose data stops inside a word (more of the file would follow).
    const std::string window = "\n dog cat";
    TMatchInfo info;
    fillConcordance(info, window.data(), 2, 3, static_cast<int>(window.size()), 1);
    EXPECT_EQ(rightWords(info), (TWords{{"cat"}, {4}}));
    EXPECT_EQ(info.ConcordanceLine.view(), kwic(" ", "dog cat"));
}

// The same scene read at different places around the refills gives the same record.
TEST(MatchInfo, HitsAroundRefillsSeeTheSameContext) {
    TTempFolder dir;
    const std::string period = "lorem ipsum dolor sit amet, ";
    const std::string before = repeat(period, 6) + "alpha beta gamma delta epsilon zeta ";
    const std::string after = "KEYW eta theta iota kappa lambda mu " + repeat(period, 10);
    const auto want = fillAt(dir.write("small.txt", before + after),
                             static_cast<std::int64_t>(before.size()) + 3, 4, 1);
    ASSERT_EQ(want.Collocate5L, "beta");
    ASSERT_EQ(want.Collocate5R, "lambda");

    const std::int64_t refillIndex = TLingBufferTxtFile::kRefillPoint - 2;  // file index
    const std::int64_t starts[] = {
        refillIndex - 2100, refillIndex - 300,       refillIndex - 40,       refillIndex - 5,
        refillIndex - 3,    refillIndex - 2,         refillIndex - 1,        refillIndex,
        refillIndex + 1,    refillIndex + 3,         refillIndex + 40,       refillIndex + 120,
        refillIndex + 2000, refillIndex + 98304 - 2, refillIndex + 98304 + 1};
    for (std::int64_t start : starts) {
        const std::string content = std::string(start - before.size() - 1, 'x') + "\n" + before +
                                    after + repeat(period, 4000);
        const auto got = fillAt(dir.write("big.txt", content), start + 3, 4, 1);
        expectSameConcordance(got, want, "hit at " + std::to_string(start));
        EXPECT_EQ(got.PrimaryKeywordBytePos64, start);
        EXPECT_EQ(got.PrimaryKeywordBytePos, static_cast<std::uint32_t>(start));
        EXPECT_EQ(got.LineNo, 2u);
    }
}

// Only 2048 bytes before the cursor survive a refill: a hit just after one cannot see words
// further back, and a word cut by the window start is not a collocate.
TEST(MatchInfo, LeftWalkStopsAtTheWindowStart) {
    TTempFolder dir;
    const std::int64_t hitStart = TLingBufferTxtFile::kRefillPoint - 2 + 10;
    struct {
        std::string filler;  // fills the 4000 bytes before the hit
        std::string nearLeft, farLeft;
    } cases[] = {
        {std::string(4000, ' '), "", "here"},
        {std::string(3999, 'k') + " ", "", std::string(40, 'k')},
    };
    for (const auto& c : cases) {
        const std::string local = "early words here " + c.filler + "KEYW and more\n";
        const std::string content =
            std::string(hitStart - (local.size() - 14) - 1, 'x') + "\n" + local +
            repeat("more words\n", 1000);  // so that the file outgrows the first window
        const auto got = fillAt(dir.write("big.txt", content), hitStart + 3, 4, 1);
        const auto far = fillAt(dir.write("small.txt", local), local.size() - 11, 4, 1);
        EXPECT_EQ(got.Collocate1L.view(), c.nearLeft);
        EXPECT_EQ(far.Collocate1L.view(), c.farLeft);
        // The left context (99 bytes) was still in the window.
        EXPECT_EQ(got.ConcordanceLine.view().substr(0, 103),
                  far.ConcordanceLine.view().substr(0, 103));
        EXPECT_EQ(got.PrimaryKeywordBytePos64, hitStart);
    }
}

TEST(MatchInfo, FillLetsEventsRunAndHonoursCancel) {
    TTempFolder dir;
    struct TState {
        std::atomic<bool> cancel{false};
        int calls = 0;
    } state;
    TBufferOptions options;
    options.cancel = &state.cancel;
    options.progressTick = {[](void* p) { ++static_cast<TState*>(p)->calls; }, &state};
    TLingBufferTxtFile buffer(dir.write("c.txt", "a dog here"), options);
    for (int i = 0; i < 6; ++i)
        buffer.readNext();
    TMatchInfo info;
    fillMatchInfo(info, buffer, 3, 1);
    EXPECT_EQ(state.calls, 1);
    EXPECT_EQ(info.PrimaryKeyword, "dog");
    state.cancel = true;
    TMatchInfo cancelled;
    EXPECT_THROW(fillMatchInfo(cancelled, buffer, 3, 1), EGrepCancel);
    EXPECT_EQ(state.calls, 2);
    EXPECT_TRUE(cancelled.PrimaryKeyword.empty());
}

TEST(MatchInfo, WordEndCount) {
    struct {
        std::string text;
        int count;
    } cases[] = {
        {"dog ran ", 2}, {"rock-and-roll ", 1},  {" x ", 2},        {"", 0},
        {"dog", 0},      {"don't stop ", 2},     {"dog - cat ", 2}, {"end' x ", 2},
        {"a,,b;;c ", 3}, {"dog\r\n\r\nran ", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wordEndCount(c.text), c.count) << "'" << c.text << "'";
}

// The concordance fill written as the two byte-by-byte walks it is defined by: the reference the
// optimised fill is compared with.
namespace reference {

constexpr bool isWhite(std::uint8_t b) {
    return b == 0 || b == '\t' || b == ' ' || b == '\r' || b == '\n';
}

void referenceFill(TMatchInfo& info, const char* window, int hitStart, int hitLength, int dataEnd,
                   int rightCollocateMode) {
    const int hitEnd = std::min(hitStart + hitLength, dataEnd);

    // The hit's text: a line break (CR, LF or CR LF) shows as one space.
    info.PrimaryKeyword.clear();
    for (int i = hitStart; i < hitEnd && !info.PrimaryKeyword.full(); ++i) {
        const char c = window[i];
        if (c == '\n' && i > hitStart && window[i - 1] == '\r') continue;
        info.PrimaryKeyword.push_back(c == '\r' || c == '\n' ? ' ' : c);
    }

    for (int n = 1; n <= kCollocatesPerSide; ++n) {
        info.collocateL(n).clear();
        info.collocateR(n).clear();
        info.collocateLStartPos(n) = 0;
        info.collocateRStartPos(n) = 0;
    }
    info.PKRightDelimiters.clear();

    // Left walk, from the byte before the hit down to the window start. The walk starts inside
    // a word, so a word glued to the hit is not a collocate.
    char left[kLeftContextBytes];
    int leftLength = 0;
    {
        int examined = 0;
        int column = 0;
        bool previousWhite = false;
        bool inWord = true;
        bool skipWord = true;
        int wordStart = 0;
        int wordEnd = 0;
        int stored = 0;
        for (int i = hitStart - 1; i >= 0; --i) {
            const bool contextDone = examined >= kLeftContextBytes;
            if (contextDone && stored == kCollocatesPerSide) break;
            const std::uint8_t b = static_cast<std::uint8_t>(window[i]);
            if (isWordChar(b)) {
                if (!inWord) {
                    inWord = true;
                    wordEnd = i;
                }
                wordStart = i;
            } else if (inWord) {
                // The column is that of the word's leftmost byte, or the leftmost column
                // reached when the word lies beyond the context.
                if (!skipWord && stored < kCollocatesPerSide) {
                    ++stored;
                    info.collocateL(stored).assign(
                        std::string_view(window + wordStart, wordEnd - wordStart + 1));
                    info.collocateLStartPos(stored) = column;
                }
                skipWord = false;
                inWord = false;
            }
            if (!contextDone) {
                ++examined;
                const bool white = isWhite(b);
                if (!(white && previousWhite)) {
                    left[kLeftContextBytes - 1 - leftLength++] = white ? ' ' : static_cast<char>(b);
                    --column;
                }
                previousWhite = white;
            }
        }
        // A word cut by the window start is not stored.
    }

    // Right walk, from the hit's first byte up to the data end.
    char right[kRightContextBytes];
    int rightLength = 0;
    {
        const int collectFrom =
            hitStart + (rightCollocateMode == 0 ? 0 : std::max(0, hitEnd - hitStart - 1));
        int examined = 0;
        int column = 0;
        bool previousWhite = false;
        bool inWord = true;
        bool skipWord = true;
        bool inDelimiters = false;
        int wordStart = 0;
        int wordColumn = 0;
        int stored = 0;
        auto storeWord = [&](int end) {
            if (skipWord || stored == kCollocatesPerSide) return;
            ++stored;
            info.collocateR(stored).assign(std::string_view(window + wordStart, end - wordStart));
            info.collocateRStartPos(stored) = wordColumn;
        };
        int i = hitStart;
        for (; i < dataEnd; ++i) {
            const bool contextDone = examined >= kRightContextBytes;
            if (contextDone && stored == kCollocatesPerSide) break;
            const std::uint8_t b = static_cast<std::uint8_t>(window[i]);
            if (i >= collectFrom) {
                if (isWordChar(b)) {
                    if (!inWord) {
                        inWord = true;
                        inDelimiters = false;
                        wordStart = i;
                        wordColumn = column;
                    }
                } else {
                    if (inWord) {
                        storeWord(i);
                        inDelimiters = skipWord;  // only the run after the first word
                        skipWord = false;
                        inWord = false;
                    }
                    if (inDelimiters) info.PKRightDelimiters.push_back(static_cast<char>(b));
                }
            }
            if (!contextDone) {
                ++examined;
                const bool white = isWhite(b);
                if (!(white && previousWhite)) {
                    right[rightLength++] = white ? ' ' : static_cast<char>(b);
                    ++column;
                }
                previousWhite = white;
            }
        }
        if (i >= dataEnd && inWord) storeWord(dataEnd);
    }

    char line[kConcordanceLineWidth];
    const int leftPad = kLeftContextBytes - leftLength;
    std::fill(line, line + leftPad, ' ');
    std::copy(left + kLeftContextBytes - leftLength, left + kLeftContextBytes, line + leftPad);
    std::copy(right, right + rightLength, line + kLeftContextBytes);
    std::fill(line + kLeftContextBytes + rightLength, line + kConcordanceLineWidth, ' ');
    info.ConcordanceLine.assign(std::string_view(line, kConcordanceLineWidth));
}

}  // namespace reference

// The fill against the reference walks over random windows dense in words, white space of every
// kind, apostrophes and hyphens, with hits anywhere (window start and data end included), both
// right-collocate modes.
TEST(MatchInfo, FillMatchesTheReferenceWalks) {
    std::mt19937 rng(99);
    const char pieces[] = {'a',  'b', 'Z', '9',  '\xe9', ' ',    ' ', '\t', '\r', '\n',
                           '\0', ',', '.', '\'', '-',    '\x83', 'q', 'r',  's'};
    for (int round = 0; round < 3000; ++round) {
        const int dataEnd = 1 + static_cast<int>(rng() % (round % 3 ? 400 : 60));
        std::string window(static_cast<std::size_t>(dataEnd) + 1, '\0');
        // Some windows have words far apart, beyond the context on either side.
        const unsigned wordiness = static_cast<unsigned>(rng() % 8);
        for (int i = 0; i < dataEnd; ++i) {
            if (rng() % 30 == 0) {
                const char filler = pieces[rng() % sizeof pieces];
                for (int run = static_cast<int>(rng() % 80); run > 0 && i < dataEnd; --run)
                    window[i++] = filler;
                if (i == dataEnd) break;
            }
            window[i] = rng() % 10 < wordiness ? static_cast<char>('a' + rng() % 5)
                                               : pieces[rng() % sizeof pieces];
        }
        const int hitStart = static_cast<int>(rng() % dataEnd);
        const int hitLength = 1 + static_cast<int>(rng() % std::min(45, dataEnd - hitStart));
        const int mode = static_cast<int>(rng() % 2);
        TMatchInfo fast;
        TMatchInfo slow;
        fillConcordance(fast, window.data(), hitStart, hitLength, dataEnd, mode);
        reference::referenceFill(slow, window.data(), hitStart, hitLength, dataEnd, mode);
        ASSERT_EQ(fast.ConcordanceLine.view(), slow.ConcordanceLine.view()) << round;
        ASSERT_EQ(fast.PrimaryKeyword.view(), slow.PrimaryKeyword.view()) << round;
        ASSERT_EQ(fast.PKRightDelimiters.view(), slow.PKRightDelimiters.view()) << round;
        for (int n = 1; n <= 5; ++n) {
            ASSERT_EQ(fast.collocateL(n).view(), slow.collocateL(n).view()) << round << " " << n;
            ASSERT_EQ(fast.collocateLStartPos(n), slow.collocateLStartPos(n)) << round << " " << n;
            ASSERT_EQ(fast.collocateR(n).view(), slow.collocateR(n).view()) << round << " " << n;
            ASSERT_EQ(fast.collocateRStartPos(n), slow.collocateRStartPos(n)) << round << " " << n;
        }
    }
}

// Short texts are copied in fixed-size pieces that overlap: every length must come out whole.
TEST(MatchInfo, ShortStringsKeepEveryLength) {
    std::string source(300, ' ');
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>('!' + i % 90);
    for (std::size_t n = 0; n <= 230; ++n) {
        const std::string_view text(source.data() + 7, n);
        TShortString<5> tiny(text);
        TWordText word(text);
        TShortString<kConcordanceLineWidth> line(text);
        ASSERT_EQ(tiny.view(), text.substr(0, 5)) << n;
        ASSERT_EQ(word.view(), text.substr(0, 40)) << n;
        ASSERT_EQ(line.view(), text.substr(0, kConcordanceLineWidth)) << n;
    }
}
