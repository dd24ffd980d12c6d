#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "ScanFixtures.h"
#include "engine/LingBufferTxtFile.h"

using namespace corvex;
using corvex::testing::TTempFolder;

namespace {

constexpr int kWindowFill = TLingBufferTxtFile::kCapacity - 2;  // file bytes in the first fill
constexpr std::int64_t kFirstRefillPos = TLingBufferTxtFile::kRefillPoint - 1;

struct TRead {
    int code;
    std::int64_t position;
    std::int64_t line;
    bool operator==(const TRead&) const = default;
};

// What a scan of content must return: the synthetic space, then one code per byte (one per
// CR LF pair, at the LF's position), ending with the LF appended when the file lacks one.
std::vector<TRead> expectedReads(std::string content, bool folded = false) {
    if (content.empty() || content.back() != '\n') content += '\n';
    std::vector<TRead> out{{' ', 0, 1}};
    std::int64_t line = 1;
    bool lineEnded = false;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (lineEnded) ++line;
        const auto b = static_cast<std::uint8_t>(content[i]);
        lineEnded = b == '\r' || b == '\n';
        if (b == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
        int code = b;
        if (b == 0 || b == '\t' || lineEnded)
            code = ' ';
        else if (folded)
            code = fold(b);
        out.push_back({code, static_cast<std::int64_t>(i + 1), line});
    }
    return out;
}

std::vector<TRead> readAll(TLingBufferTxtFile& buffer) {
    std::vector<TRead> out;
    try {
        for (;;) {
            const int code = buffer.readNext();
            out.push_back({code, buffer.position(), buffer.lineNo()});
        }
    } catch (const EEndOfFile&) {
    }
    return out;
}

std::vector<TRead> readAll(const std::string& path, TBufferOptions options = {}) {
    TLingBufferTxtFile buffer(path, options);
    return readAll(buffer);
}

// Reports the first difference instead of two huge vectors.
::testing::AssertionResult sameReads(const std::vector<TRead>& got,
                                     const std::vector<TRead>& want) {
    const std::size_t n = std::min(got.size(), want.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!(got[i] == want[i]))
            return ::testing::AssertionFailure()
                   << "read " << i << ": got code " << got[i].code << " pos " << got[i].position
                   << " line " << got[i].line << ", want code " << want[i].code << " pos "
                   << want[i].position << " line " << want[i].line;
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " reads, want " << want.size();
    return ::testing::AssertionSuccess();
}

std::string sysMessage(int error) {
    return std::generic_category().message(error);
}

}  // namespace

TEST(LingBufferTxtFile, EmptyFileGivesSpaceThenAppendedLfThenEnd) {
    TTempFolder dir;
    TLingBufferTxtFile buffer(dir.write("empty.txt", ""), {});
    EXPECT_EQ(buffer.readNext(), ' ');
    EXPECT_EQ(buffer.position(), 0);
    EXPECT_EQ(buffer.readNext(), ' ');
    EXPECT_EQ(buffer.position(), 1);
    EXPECT_TRUE(buffer.lfAppended());
    EXPECT_THROW(buffer.readNext(), EEndOfFile);
    EXPECT_THROW(buffer.readNext(), EEndOfFile);  // and stays there
}

TEST(LingBufferTxtFile, FinalLineBreakAppendedOnlyWhenMissing) {
    TTempFolder dir;
    struct {
        const char* content;
        bool appended;
    } cases[] = {{"abc", true}, {"abc\n", false}, {"abc\r", true}, {"abc\r\n", false}};
    for (const auto& c : cases) {
        TLingBufferTxtFile buffer(dir.write("f.txt", c.content), {});
        EXPECT_EQ(buffer.lfAppended(), c.appended) << c.content;
        EXPECT_EQ(buffer.byteAt(buffer.dataEnd() - 1), '\n');
        EXPECT_EQ(buffer.byteAt(buffer.dataEnd()), 0);
    }
}

// Every byte once, at its own position, with the right line, whatever the bytes and wherever
// the refills fall.
TEST(LingBufferTxtFile, EveryByteOnceAcrossRefills) {
    TTempFolder dir;
    const std::size_t sizes[] = {0,
                                 1,
                                 2,
                                 4095,
                                 102396,
                                 102397,
                                 102398,
                                 102399,
                                 102400,
                                 2 * 98304 + 0,
                                 2 * 98304 + 1,
                                 2 * 98304 + 2048,
                                 2 * 98304 + 4093,
                                 2 * 98304 + 4094,
                                 2 * 98304 + 4095,
                                 2 * 98304 + 4096,
                                 3 * 98304 + 4094};
    std::uint32_t seed = 1;
    for (std::size_t size : sizes) {
        for (bool binary : {false, true}) {
            const std::string content = binary ? corvex::testing::binaryText(size, seed++)
                                               : corvex::testing::wordText(size, seed++);
            const auto path = dir.write("corpus.txt", content);
            EXPECT_TRUE(sameReads(readAll(path), expectedReads(content)))
                << "size " << size << (binary ? " binary" : " text");
        }
    }
}

TEST(LingBufferTxtFile, OneLineOfManyMegabytes) {
    TTempFolder dir;
    std::string content;
    while (content.size() < (3u << 20))
        content += "word ";
    content += "last";
    const auto path = dir.write("long.txt", content);
    EXPECT_TRUE(sameReads(readAll(path), expectedReads(content)));

    TLingBufferTxtFile buffer(path, {});
    while (buffer.position() < static_cast<std::int64_t>(content.size()))
        buffer.readNext();
    EXPECT_EQ(buffer.lineNo(), 1);
    // The line began long before the window: its block start is clamped to the window start.
    EXPECT_EQ(buffer.blockStart(0), 0);
    EXPECT_GT(buffer.positionAt(0), (3 << 20) - TLingBufferTxtFile::kCapacity);
}

TEST(LingBufferTxtFile, FileOf102398BytesEndsAfterOneEmptyRefill) {
    TTempFolder dir;
    const std::string content(kWindowFill, 'a');
    TLingBufferTxtFile buffer(dir.write("full.txt", content), {});
    EXPECT_FALSE(buffer.endInWindow());
    const auto reads = readAll(buffer);
    EXPECT_TRUE(buffer.endInWindow());
    EXPECT_TRUE(buffer.lfAppended());
    ASSERT_EQ(reads.size(), content.size() + 2);
    EXPECT_EQ(reads.back().position, static_cast<std::int64_t>(content.size()) + 1);
}

// A CR LF pair split by the refill point, or by the end of a window's data, is one line break.
TEST(LingBufferTxtFile, CrLfAcrossWindowEdges) {
    TTempFolder dir;
    const std::size_t crIndexes[] = {100347, 100348, 100349, 100350, 102396,
                                     102397, 200700, 200701, 200702};
    for (std::size_t cr : crIndexes) {
        std::string content(260000, 'x');
        content[cr] = '\r';
        content[cr + 1] = '\n';
        content[cr + 40] = '\r';  // a bare CR a little later
        const auto path = dir.write("crlf.txt", content);
        EXPECT_TRUE(sameReads(readAll(path), expectedReads(content))) << "CR at " << cr;
    }
}

TEST(LingBufferTxtFile, LineEndKindsGiveTheSameLines) {
    TTempFolder dir;
    const char* variants[] = {"one\ntwo\n\nthree", "one\rtwo\r\rthree", "one\r\ntwo\r\n\r\nthree",
                              "one\r\ntwo\r\rthree\n"};
    std::vector<std::pair<int, std::int64_t>> first;
    for (const char* text : variants) {
        std::vector<std::pair<int, std::int64_t>> words;  // (code, line) of every non-space
        for (const TRead& r : readAll(dir.write("lines.txt", text)))
            if (r.code != ' ') words.emplace_back(r.code, r.line);
        if (first.empty()) {
            first = words;
            ASSERT_EQ(first.back().second, 4);
        }
        EXPECT_EQ(words, first) << text;
    }
}

TEST(LingBufferTxtFile, CodesForNulTabAndFolding) {
    TTempFolder dir;
    const std::string content("Ab\tC\0\xC9.", 7);
    std::string plain, folded;
    for (const TRead& r : readAll(dir.write("codes.txt", content)))
        plain += static_cast<char>(r.code);
    TBufferOptions options;
    options.caseFolding = true;
    for (const TRead& r : readAll(dir.file("codes.txt"), options))
        folded += static_cast<char>(r.code);
    EXPECT_EQ(plain, " Ab C \xC9. ");
    EXPECT_EQ(folded, " ab c \xE9. ");
}

// Block starts follow the lines (or sentences) read, and a refill moves them down by 98304,
// clamped at 0.
TEST(LingBufferTxtFile, BlockStartsAcrossRefills) {
    TTempFolder dir;
    struct {
        TScanBlock mode;
        std::string unit;  // 1000 bytes; its last byte ends a block when read
    } cases[] = {
        {TScanBlock::sbLine, std::string(999, 'w') + "\n"},
        {TScanBlock::sbSentence, std::string(997, 'w') + "\n. "},  // the '.' ends it
    };
    for (const auto& c : cases) {
        std::string content;
        while (content.size() < 330000)
            content += c.unit;
        const std::int64_t endInUnit = c.mode == TScanBlock::sbLine ? 1000 : 999;
        TBufferOptions options;
        options.scanBlock = c.mode;
        TLingBufferTxtFile buffer(dir.write("blocks.txt", content), options);
        int checked = 0;
        try {
            for (;;) {
                buffer.readNext();
                const std::int64_t p = buffer.position();
                // Blocks ended by a byte before p: those ends are at u*1000 + endInUnit.
                const std::int64_t ended = p > endInUnit ? (p - endInUnit - 1) / 1000 + 1 : 0;
                for (int n = 0; n < TLingBufferTxtFile::kBlockCount; ++n) {
                    const std::int64_t block = ended - n;  // block 0 is the file's first
                    int want = 0;
                    if (block >= 1) {
                        const std::int64_t startPos = (block - 1) * 1000 + endInUnit + 1;
                        want = static_cast<int>(
                            std::max<std::int64_t>(0, startPos - buffer.positionAt(0)));
                    }
                    if (buffer.blockStart(n) != want) {
                        ADD_FAILURE() << "position " << p << " block " << n << ": "
                                      << buffer.blockStart(n) << ", want " << want;
                        return;
                    }
                }
                ++checked;
            }
        } catch (const EEndOfFile&) {
        }
        // One read per byte, the synthetic space, and the LF appended after the sentence text.
        EXPECT_EQ(checked, 330001 + (c.mode == TScanBlock::sbSentence ? 1 : 0));
        EXPECT_EQ(buffer.positionAt(0), 3 * 98304 - 1);  // three refills happened
    }
}

TEST(LingBufferTxtFile, SentenceEndsNeedANonWordByteAfter) {
    TTempFolder dir;
    TBufferOptions options;
    options.scanBlock = TScanBlock::sbSentence;
    {
        TLingBufferTxtFile buffer(dir.write("s.txt", "Hello.World"), options);
        for (int i = 0; i < 12; ++i)
            buffer.readNext();  // through the 'd'
        EXPECT_EQ(buffer.blockStart(0), 0);
    }
    {
        TLingBufferTxtFile buffer(dir.write("s.txt", "Hello. World"), options);
        for (int i = 0; i < 13; ++i)
            buffer.readNext();
        EXPECT_EQ(buffer.blockStart(0), 8);  // the space after the full stop (file byte 7)
        EXPECT_EQ(buffer.blockStart(1), 0);
    }
    {
        // Line breaks count lines but do not end a sentence.
        TLingBufferTxtFile buffer(dir.write("s.txt", "one\ntwo\nthree"), options);
        for (int i = 0; i < 10; ++i)
            buffer.readNext();
        EXPECT_EQ(buffer.lineNo(), 3);
        EXPECT_EQ(buffer.blockStart(0), 0);
    }
}

// The scanner gives a trailing delimiter back; read again, it is counted once.
TEST(LingBufferTxtFile, StepBackOverABlockEndCountsItOnce) {
    TTempFolder dir;
    struct {
        const char* text;
        TScanBlock mode;
        int readsToDelimiter;
        int delimiterOffset;
        int nextOffset;
    } cases[] = {
        {"a\nb", TScanBlock::sbLine, 3, 3, 4},
        {"a\r\nb", TScanBlock::sbLine, 3, 4, 5},        // back onto the CR; the LF is read alone
        {"dog. cat", TScanBlock::sbSentence, 5, 5, 6},  // back over the full stop
    };
    for (const auto& c : cases) {
        TBufferOptions options;
        options.scanBlock = c.mode;
        TLingBufferTxtFile buffer(dir.write("back.txt", c.text), options);
        for (int i = 0; i < c.readsToDelimiter; ++i)
            buffer.readNext();
        ASSERT_EQ(buffer.cursor(), c.delimiterOffset) << c.text;
        const std::int64_t position = buffer.position();
        buffer.stepBack();
        EXPECT_EQ(buffer.position(), position - 1) << c.text;
        buffer.readNext();  // the delimiter again
        EXPECT_EQ(buffer.cursor(), c.delimiterOffset) << c.text;
        buffer.readNext();
        EXPECT_EQ(buffer.cursor(), c.nextOffset) << c.text;
        EXPECT_EQ(buffer.lineNo(), c.mode == TScanBlock::sbLine ? 2 : 1) << c.text;
        EXPECT_EQ(buffer.blockStart(0), c.nextOffset) << c.text;
        EXPECT_EQ(buffer.blockStart(1), 0) << c.text;  // no block of the delimiter alone
    }
}

TEST(LingBufferTxtFile, TrackedOffsetMovesWithRefills) {
    TTempFolder dir;
    TLingBufferTxtFile buffer(dir.write("t.txt", std::string(300000, 'z')), {});
    while (buffer.position() < kFirstRefillPos - 5)
        buffer.readNext();
    buffer.setAttemptStart(buffer.cursor());
    const std::int64_t attemptPos = buffer.position();
    while (buffer.position() < kFirstRefillPos + 5)
        buffer.readNext();
    EXPECT_EQ(buffer.positionAt(buffer.attemptStart()), attemptPos);
    buffer.setAttemptStart(10);  // a start that falls out of the window at the next refill
    while (buffer.position() < kFirstRefillPos + 98304 + 1)
        buffer.readNext();
    EXPECT_EQ(buffer.attemptStart(), 0);
}

TEST(LingBufferTxtFile, MissingOrUnreadableFile) {
    TTempFolder dir;
    try {
        TLingBufferTxtFile buffer(dir.file("nope.txt"), {});
        FAIL() << "opened a missing file";
    } catch (const EFileNotFound& e) {
        EXPECT_EQ(std::string(e.what()), sysMessage(ENOENT));
    }
    try {
        TLingBufferTxtFile buffer(dir.path().string(), {});  // a folder opens but cannot be read
        FAIL() << "read a folder";
    } catch (const EFileNotFound& e) {
        EXPECT_EQ(std::string(e.what()), sysMessage(EISDIR));
    }
    if (::geteuid() != 0) {
        const auto path = dir.write("locked.txt", "text");
        std::filesystem::permissions(path, std::filesystem::perms::none);
        EXPECT_THROW(TLingBufferTxtFile(path, {}), EFileNotFound);
    }
    // A buffer can be opened again after a failure.
    TLingBufferTxtFile buffer;
    EXPECT_THROW(buffer.open(dir.file("nope.txt"), {}), EFileNotFound);
    buffer.open(dir.write("ok.txt", "x"), {});
    EXPECT_EQ(buffer.readNext(), ' ');
    EXPECT_EQ(buffer.readNext(), 'x');
}

// A FIFO whose writer is slow is read whole: the file is opened without blocking, and a read
// that finds nothing yet waits for the writer instead of ending the file.
TEST(LingBufferTxtFile, AFifoIsReadAsItsWriterWrites) {
    TTempFolder dir;
    const std::string path = dir.file("fifo.txt");
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const int writer = ::open(path.c_str(), O_RDWR);  // writing before the buffer opens
    ASSERT_GE(writer, 0);
    std::thread slow([writer] {
        EXPECT_EQ(::write(writer, "first ", 6), 6);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(::write(writer, "part\n", 5), 5);
        ::close(writer);
    });
    std::vector<TRead> reads;
    try {
        reads = readAll(path);
    } catch (const EFileNotFound& e) {
        ADD_FAILURE() << "read failed: " << e.what();
    }
    slow.join();
    EXPECT_TRUE(sameReads(reads, expectedReads("first part\n")));
}

// Events run at every refill; a cancel set meanwhile stops the read there.
TEST(LingBufferTxtFile, CancelAtRefill) {
    TTempFolder dir;
    struct TState {
        std::atomic<bool> cancel{false};
        int calls = 0;
    } state;
    TBufferOptions options;
    options.cancel = &state.cancel;
    options.progressTick = {[](void* p) {
                                auto* s = static_cast<TState*>(p);
                                if (++s->calls == 2) s->cancel = true;
                            },
                            &state};
    TLingBufferTxtFile buffer(dir.write("big.txt", std::string(500000, 'q')), options);
    EXPECT_THROW(readAll(buffer), EGrepCancel);
    EXPECT_EQ(state.calls, 2);
    EXPECT_EQ(buffer.position(), kFirstRefillPos + 98304);

    state.cancel = false;
    buffer.pollCancel();
    EXPECT_EQ(state.calls, 3);
    state.cancel = true;
    EXPECT_THROW(buffer.pollCancel(), EGrepCancel);
}

// A jump with skipTo() leaves the buffer exactly as the same bytes read one by one: line number,
// block starts, position, and what the reads after it return (pending block ends, a step back
// over a line break). Random jumps, reads and step backs over texts dense in line ends of every
// kind and sentence ends, across refills, in both block modes.
TEST(LingBufferTxtFile, SkipToReadsLikeReadNext) {
    TTempFolder dir;
    const std::string texts[] = {
        corvex::testing::wordText(330000, 11),
        corvex::testing::binaryText(250000, 12),
        std::string(120000, '\r') + std::string(100000, '\n') + "a.\r\n.\r\r\n",
    };
    int fileNo = 0;
    for (const std::string& text : texts) {
        for (const TScanBlock mode : {TScanBlock::sbLine, TScanBlock::sbSentence}) {
            const std::string path = dir.write("skip" + std::to_string(fileNo++) + ".txt", text);
            TBufferOptions options;
            options.scanBlock = mode;
            TLingBufferTxtFile jumping(path, options);
            TLingBufferTxtFile reading(path, options);
            std::mt19937 rng(static_cast<std::uint32_t>(fileNo));
            int steps = 0;
            auto same = [&]() {
                ASSERT_EQ(jumping.cursor(), reading.cursor()) << "step " << steps;
                ASSERT_EQ(jumping.position(), reading.position()) << "step " << steps;
                ASSERT_EQ(jumping.lineNo(), reading.lineNo()) << "step " << steps;
                for (int n = 0; n < TLingBufferTxtFile::kBlockCount; ++n)
                    ASSERT_EQ(jumping.blockStart(n), reading.blockStart(n))
                        << "step " << steps << " block " << n;
            };
            try {
                for (;; ++steps) {
                    const auto r = rng() % 16;
                    if (r < 6) {
                        ASSERT_EQ(jumping.readNext(), reading.readNext()) << "step " << steps;
                    } else if (r < 8) {
                        jumping.stepBack();
                        reading.stepBack();
                    } else {
                        int to =
                            jumping.cursor() + static_cast<int>(rng() % (r == 15 ? 5000 : 300));
                        to = std::min(to, jumping.skipLimit() - 1);
                        const char* w = jumping.window();
                        if (w[to] == '\r' && w[to + 1] == '\n') --to;
                        if (to <= jumping.cursor()) continue;
                        jumping.skipTo(to);
                        while (reading.cursor() < to)
                            reading.readNext();
                    }
                    same();
                    if (::testing::Test::HasFatalFailure()) return;
                }
            } catch (const EEndOfFile&) {
            }
            EXPECT_THROW(reading.readNext(), EEndOfFile);
            EXPECT_GT(reading.positionAt(0), 98304);  // refills happened
        }
    }
}
