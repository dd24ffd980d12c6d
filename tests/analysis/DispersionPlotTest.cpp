/*
 * Tests how TDispersionPlot turns hits and the file table into rows. Each row has ticks, where a
 * tick is the hit's byte position divided by its file's size. When the table's size is too small,
 * a size lookup can supply one; otherwise the tick is clamped. The tests also cover sorting rows,
 * mapping a click or a position to a tick or pixel, and checking that countFileWords gives the
 * same total as TWordListBuilder for several files and encodings.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/DispersionPlot.h"
#include "analysis/WordListBuilder.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

// Fills in only the id, the file and the keyword byte position.
THitRow hit(std::int64_t id, std::int64_t file, std::int64_t pos) {
    THitRow h;
    h.id = id;
    h.fileId = file;
    h.primaryKeywordBytePos = pos;
    return h;
}

// Passing isFile as false makes a heading row, like the "Direct" entry below, which gets no plot
// row.
TFileRow file(std::int64_t id, std::string path, std::int64_t size, bool isFile = true) {
    TFileRow f;
    f.id = id;
    f.ifFile = isFile;
    f.fileName = std::move(path);
    f.fileSize = size;
    return f;
}

std::vector<double> positions(const TDispersionRow& r) {
    std::vector<double> out;
    for (const TDispersionTick& t : r.ticks)
        out.push_back(t.position);
    return out;
}

}  // namespace

// Rows come out in path order a, b, c, while the table lists b first. File 2 has size 1000, so
// hits at 999, 0 and 250 become ticks 0.999, 0 and 0.25, listed in ascending position. For file 4,
// 100/400 gives 0.25.
TEST(DispersionPlot, TicksStandAtTheHitsBytePositionOverTheFileSize) {
    TDispersionPlot plot;
    plot.build(
        {hit(1, 2, 999), hit(2, 2, 0), hit(3, 2, 250), hit(4, 4, 100), hit(5, 9, 5), hit(6, 3, 7)},
        {file(1, "Direct /corpus/*.txt", 0, false), file(2, "/corpus/b.txt", 1000),
         file(3, "/corpus/a.txt", 0), file(4, "/corpus/c.txt", 400),
         file(5, "/corpus/none.txt", 50)});
    // Heading rows, files without hits and hits of unknown files make no row.
    ASSERT_EQ(plot.rows().size(), 3u);
    EXPECT_EQ(plot.rows()[0].path, "/corpus/a.txt");
    const TDispersionRow& b = plot.rows()[1];
    EXPECT_EQ(b.path, "/corpus/b.txt");
    EXPECT_EQ(positions(b), (std::vector<double>{0.0, 0.25, 0.999}));
    EXPECT_EQ(b.ticks[1].hitId, 3);
    EXPECT_EQ(b.hits(), 3);
    EXPECT_EQ(positions(plot.rows()[2]), (std::vector<double>{0.25}));
    // A file whose size is unknown (0, and none on disk) draws its hits at the start.
    EXPECT_EQ(positions(plot.rows()[0]), (std::vector<double>{0.0}));
}

// The hit at 4,000,000,000 lies past the stored size of 705,032,704, which is 5,000,000,000 minus
// 2^32. So the size comes from sizeOf, and 4e9/5e9 gives 0.8. For /gone.txt, sizeOf returns -1 and
// hit 120 lies past size 100, so the tick is clamped to 1.0.
TEST(DispersionPlot, ASizeNotPastTheHitsIsTakenFromTheFileOrTheTickStopsAtTheEnd) {
    TDispersionPlot plot;
    // The table kept the low 32 bits of a larger file.
    auto sizeOf = [](const std::string& path) -> std::int64_t {
        return path == "/big.txt" ? 5'000'000'000 : -1;
    };
    plot.build({hit(1, 1, 4'000'000'000), hit(2, 2, 120)},
               {file(1, "/big.txt", 705'032'704), file(2, "/gone.txt", 100)}, sizeOf);
    EXPECT_DOUBLE_EQ(plot.rows()[0].ticks[0].position, 0.8);
    EXPECT_DOUBLE_EQ(plot.rows()[1].ticks[0].position, 1.0);
}

TEST(DispersionPlot, SortsByFileHitsAndHitsPerThousandWords) {
    TDispersionPlot plot;
    plot.build({hit(1, 1, 1), hit(2, 2, 1), hit(3, 2, 2), hit(4, 3, 1), hit(5, 3, 2), hit(6, 4, 3)},
               {file(1, "/c.txt", 10), file(2, "/a.txt", 10), file(3, "/d.txt", 10),
                file(4, "/b.txt", 10)});
    // The rows are in path order, so index 0 is a. perThousand is hits × 1000 / words, so a gets 2
    // × 1000 / 100 = 20.
    plot.rows()[0].words = 100;   // a: 2 hits, 20/1000
    plot.rows()[1].words = 4000;  // b: 1 hit, 0.25/1000
    plot.rows()[2].words = 10;    // c: 1 hit, 100/1000
    // d: words unknown
    EXPECT_DOUBLE_EQ(*plot.rows()[0].perThousand(), 20.0);
    EXPECT_FALSE(plot.rows()[3].perThousand());
    auto order = [&] {
        std::string s;
        for (const TDispersionRow& r : plot.rows())
            s += r.path.substr(1, 1);
        return s;
    };
    EXPECT_EQ(order(), "abcd");
    // With true, the order is descending: for File, that is the reverse path order.
    plot.sort(TDispersionSort::File, true);
    EXPECT_EQ(order(), "dcba");
    plot.sort(TDispersionSort::Hits, true);
    EXPECT_EQ(order(), "adcb") << "equal hits keep the file table's order";
    // c at 100 comes before a at 20 and b at 0.25. Whichever way the rows are sorted, d with no
    // word count stays last.
    plot.sort(TDispersionSort::PerThousand, true);
    EXPECT_EQ(order(), "cabd");
    plot.sort(TDispersionSort::PerThousand, false);
    EXPECT_EQ(order(), "bacd") << "a row without a value stays last";
}

TEST(DispersionPlot, AClickFindsTheNearestTickWithinItsTolerance) {
    TDispersionRow row;
    row.ticks = {{0.10, 7}, {0.12, 8}, {0.90, 9}};
    // 0.116 is 0.004 from 0.12 and 0.016 from 0.10, so the nearer tick, 8, wins.
    EXPECT_EQ(TDispersionPlot::hitAt(row, 0.105, 0.01), 7);
    EXPECT_EQ(TDispersionPlot::hitAt(row, 0.116, 0.01), 8);
    EXPECT_EQ(TDispersionPlot::hitAt(row, 0.95, 0.06), 9);
    EXPECT_FALSE(TDispersionPlot::hitAt(row, 0.5, 0.01));
    EXPECT_FALSE(TDispersionPlot::hitAt(TDispersionRow(), 0.5, 1.0));
    // pixelOf maps 0..1 onto 0..width-1, so 0.25 × 100 = 25. Values past 1 are clamped to the last
    // pixel.
    EXPECT_EQ(TDispersionPlot::pixelOf(0.0, 101), 0);
    EXPECT_EQ(TDispersionPlot::pixelOf(1.0, 101), 100);
    EXPECT_EQ(TDispersionPlot::pixelOf(0.25, 101), 25);
    EXPECT_EQ(TDispersionPlot::pixelOf(2.0, 101), 100);
}

TEST(DispersionPlot, FileWordsFollowTheWordListsRuleAcrossBlocks) {
    test::TTempDir dir;
    // More than one 1 MB block, with a word across the block end.
    std::string big;
    // Stopping 3 bytes short of 1 MiB makes "crossing" straddle the block boundary.
    while (big.size() < (1u << 20) - 3)
        big += "the Jury's grand-jury, caf\xE9 42 x ";
    big.resize((1u << 20) - 3);
    big += "crossing words here\r\n";
    const std::vector<std::string> texts = {"", "  ,. ", "one", "The cat saw the CAT.", big};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string path = dir.write("f" + std::to_string(i) + ".txt", texts[i]).string();
        TWordListBuilder builder(1);
        const TWordListOutcome outcome = builder.build({path});
        ASSERT_TRUE(outcome.list);
        EXPECT_EQ(countFileWords(path), outcome.list->list.total()) << "file " << i;
    }
    // A missing file gives -1.
    EXPECT_EQ(countFileWords(dir.file("missing.txt")), -1);
    // The stop flag is set before the call, so the count gives up with -1.
    std::atomic<bool> stop{true};
    EXPECT_EQ(countFileWords(dir.file("f3.txt"), &stop), -1);

    // A UTF-8 corpus counts words of any script; curly quotes and dashes end them.
    const std::string utf8 = dir.write("u.txt",
                                       "caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x9Cquoted\xE2\x80\x9D"
                                       "\xE2\x80\x94" "dash \xE8\xAA\x9E\xE5\x8F\xA5 42\r\n")
                                 .string();
    // With the UTF-8 setting, countFileWords and the builder both find 6 words.
    EXPECT_EQ(countFileWords(utf8, nullptr, TTextEncoding::Utf8), 6);
    TWordListBuilder builder(1);
    builder.setEncoding(TTextEncoding::Utf8);
    EXPECT_EQ(builder.build({utf8}).list->list.total(), 6);
    EXPECT_EQ(countFileWords(dir.file("missing.txt"), nullptr, TTextEncoding::Utf8), -1);
    EXPECT_EQ(countFileWords(utf8, &stop, TTextEncoding::Utf8), -1);
}
