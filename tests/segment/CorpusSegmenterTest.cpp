/*
 * Tests that the corpus segmenter copies a source tree into a destination folder, putting spaces
 * between MeCab's words in Japanese files and keeping every original byte, and that it reports
 * each step to an observer. TRecorder captures what the segmenter reports, request() builds a
 * recursive *.txt request, and run() drives one segmenter with a stop flag that is never set. The
 * tests compare copies with the fixture tree and with the mecab command's own output, across
 * thread counts and encodings. They also check that refused folders leave nothing written, and
 * that stopping mid-file leaves only whole copies.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "common/TextCodec.h"
#include "segment/CorpusSegmenter.h"
#include "segment/SegmentErrors.h"
#include "segment/SegmentSupport.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

// started stays -1 until segmentStarted is called, so a test can tell that a request was refused
// before the run began; onProgress runs on each progress report and lets a test set the stop flag
// while a file is being written.
struct TRecorder : TSegmentObserver {
    std::map<std::string, TSegmentFileResult> results;
    std::int64_t started = -1;
    std::uint64_t lastBytes = 0;
    std::function<void()> onProgress;
    void segmentStarted(std::int64_t files, std::uint64_t) override { started = files; }
    void segmentProgress(std::int64_t, std::uint64_t bytes) override {
        lastBytes = bytes;
        if (onProgress) onProgress();
    }
    // Keyed by the path the segmenter passes, relative to the source folder as the tests look it
    // up; a second report for the same path overwrites the first.
    void fileDone(const std::string& path, TSegmentFileResult r, const std::string&) override {
        results[path] = r;
    }
};

// Every test starts from this mask with subfolders on and changes fields on the returned copy.
TSegmentRequest request(const std::string& source, const fs::path& dest) {
    TSegmentRequest r;
    r.sourceFolder = source;
    r.destinationFolder = dest.string();
    r.fileMask = "*.txt";
    r.subfolders = true;
    return r;
}

TSegmentSummary run(const TSegmentRequest& r, TRecorder& rec) {
    // The flag is never set, so the run always goes to its end.
    const std::atomic<bool> cancel{false};
    return TCorpusSegmenter(r).run(rec, cancel);
}

// MeCab's own words for a Shift-JIS file, line by line: the mecab command over the text made
// UTF-8 by iconv, each CR and LF ending a line.
std::vector<std::vector<std::string>> mecabWords(const fs::path& file) {
    // tr turns each CR into LF, so a CR LF becomes two line ends, which matches how breakLines
    // counts lines in the copy.
    const std::string wakati = test::shellOutput("iconv -f CP932 -t UTF-8 " + test::quoted(file) +
                                                 " | tr '\\r' '\\n' | mecab -Owakati");
    std::vector<std::vector<std::string>> lines;
    for (const auto& l : test::breakLines(wakati))
        lines.push_back(test::words(l));
    return lines;
}

// Same conversion without mecab, so the words are split only by the spaces the segmenter put in.
std::vector<std::vector<std::string>> copyWords(const fs::path& file) {
    const std::string utf8 = test::shellOutput("iconv -f CP932 -t UTF-8 " + test::quoted(file));
    std::vector<std::vector<std::string>> lines;
    for (const auto& l : test::breakLines(utf8))
        lines.push_back(test::words(l));
    return lines;
}

}  // namespace

TEST(CorpusSegmenter, CopiesHoldMecabsWordsAndEveryOriginalByte) {
    const auto before = test::readTree(test::kWakachi);
    // One run single-threaded and one with three threads; both must give the same counts and
    // bytes.
    for (int threads : {1, 3}) {
        test::TTempDir out;
        auto r = request(test::kWakachi, out / "seg");
        r.threads = threads;
        TRecorder rec;
        const TSegmentSummary s = run(r, rec);
        // The fixture holds four files: three are segmented and latin1.txt is copied as it is.
        EXPECT_EQ(s.fileCount, 4);
        EXPECT_EQ(s.segmented, 3);
        EXPECT_EQ(s.copiedUnchanged, 1);
        EXPECT_FALSE(s.cancelled);
        EXPECT_EQ(rec.results["latin1.txt"], TSegmentFileResult::CopiedUnchanged);
        EXPECT_EQ(rec.results["sub/notes.txt"], TSegmentFileResult::Segmented);

        const auto copies = test::readTree(out / "seg");
        // Asserted first so that copies.at below cannot throw for a file that was never written.
        ASSERT_EQ(copies.size(), before.size());
        for (const auto& [path, original] : before) {
            SCOPED_TRACE(path + " threads " + std::to_string(threads));
            const std::string& copy = copies.at(path);
            // Only spaces are added: line breaks (CR LF, LF, CR, none at the end) and every
            // other byte stay as they were.
            EXPECT_TRUE(test::onlySpacesAdded(original, copy));
            if (path == "latin1.txt") {
                EXPECT_EQ(copy, original);
                continue;
            }
            EXPECT_NE(copy, original);
            // The words are MeCab's, line for line.
            const auto expected = mecabWords(fs::path(test::kWakachi) / path);
            const auto got = copyWords(out / "seg" / path);
            // Only the lines the copy has are compared; any extra lines of mecab output must be
            // empty.
            ASSERT_GE(expected.size(), got.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i], expected[i]) << "line " << i;
            for (std::size_t i = got.size(); i < expected.size(); ++i)
                EXPECT_TRUE(expected[i].empty());  // mecab ends with a line of its own
        }
    }
    // Checked after both runs, so neither thread count wrote into the source tree.
    EXPECT_EQ(test::readTree(test::kWakachi), before);  // the originals are untouched
}

// A forced encoding replaces detection: under Auto three files are segmented and latin1.txt is
// copied, while Latin1 segments none of the four.
TEST(CorpusSegmenter, EncodingChoosesWhatIsSegmented) {
    struct {
        TTextEncoding encoding;
        int segmented, copied;
    } cases[] = {
        {TTextEncoding::Auto, 3, 1},
        {TTextEncoding::ShiftJIS, 4, 0},
        {TTextEncoding::Utf8, 4, 0},  // code page 932 bytes read as UTF-8: no Japanese, kept
        {TTextEncoding::Latin1, 0, 4},
    };
    for (const auto& c : cases) {
        test::TTempDir out;
        auto r = request(test::kWakachi, out / "seg");
        r.encoding = c.encoding;
        TRecorder rec;
        const TSegmentSummary s = run(r, rec);
        EXPECT_EQ(s.segmented, c.segmented) << textEncodingName(c.encoding);
        EXPECT_EQ(s.copiedUnchanged, c.copied) << textEncodingName(c.encoding);
        for (const auto& [path, original] : test::readTree(test::kWakachi)) {
            const std::string copy = test::readFile(out / "seg" / path);
            // Whatever the encoding, no byte is lost or changed.
            EXPECT_TRUE(test::onlySpacesAdded(original, copy)) << path;
        }
    }
}

// Under Auto each file is segmented in its own encoding: the fixture once as it is and once
// made UTF-8, side by side. Every UTF-8 copy is the Shift-JIS copy in UTF-8; a stray byte in
// UTF-8 text does not make it something else.
TEST(CorpusSegmenter, Utf8JapaneseFilesAreSegmentedAndStayUtf8) {
    // The same fixture is written twice, under sjis and under utf8, with latin1.txt left as it is
    // in both.
    test::TTempDir dir;
    const auto fixture = test::readTree(test::kWakachi);
    for (const auto& [path, bytes] : fixture) {
        dir.write("src/sjis/" + path, bytes);
        dir.write("src/utf8/" + path,
                  path == "latin1.txt" ? bytes : bytesToUtf8(bytes, TTextEncoding::ShiftJIS));
    }
    // A stray 0xFF inside UTF-8 text; the expected copy keeps that byte as a run of its own.
    // Count: 3 sjis + 3 utf8 + stray.txt = 7 segmented, and two latin1.txt copied.
    dir.write("src/utf8/stray.txt", "addr2lineでこのファイルを開いてください\xFF。");
    auto r = request((dir / "src").string(), dir / "seg");
    TRecorder rec;
    const TSegmentSummary s = run(r, rec);
    EXPECT_EQ(s.segmented, 7);
    EXPECT_EQ(s.copiedUnchanged, 2);
    EXPECT_EQ(rec.results["utf8/stray.txt"], TSegmentFileResult::Segmented);
    EXPECT_EQ(test::readFile(dir / "seg/utf8/stray.txt"),
              "addr2line で この ファイル を 開い て ください \xFF 。");
    for (const auto& [path, bytes] : fixture) {
        SCOPED_TRACE(path);
        const std::string sjisCopy = test::readFile(dir / "seg/sjis" / path);
        const std::string utf8Copy = test::readFile(dir / "seg/utf8" / path);
        if (path == "latin1.txt") {
            EXPECT_EQ(utf8Copy, bytes);
        } else {
            // The UTF-8 copy gains spaces, and it equals the converted Shift-JIS copy, so both
            // encodings give the same word breaks.
            EXPECT_NE(utf8Copy, bytesToUtf8(bytes, TTextEncoding::ShiftJIS));
            EXPECT_EQ(utf8Copy, bytesToUtf8(sjisCopy, TTextEncoding::ShiftJIS));
        }
    }
}

TEST(CorpusSegmenter, MaskAndSubfoldersPickTheFilesAsTheSearchDoes) {
    test::TTempDir out;
    auto r = request(test::kWakachi, out / "seg");
    r.subfolders = false;
    r.fileMask = "*.TXT";  // case-insensitive, as in the file box
    TRecorder rec;
    // Three files: the fixture's four without sub/notes.txt.
    EXPECT_EQ(run(r, rec).fileCount, 3);
    // With subfolders off, the sub folder is not made at the destination either.
    EXPECT_FALSE(fs::exists(out / "seg" / "sub"));
}

// Each case is expected to throw ESegment whose message holds the given text; the third
// destination resolves to src/seg through "." and "..", and it must still be refused.
TEST(CorpusSegmenter, UnsuitableFoldersAreRefusedBeforeAnythingIsWritten) {
    test::TTempDir dir;
    const fs::path src = dir / "src";
    dir.write("src/a.txt", utf8ToBytes("このファイルの", TTextEncoding::ShiftJIS));
    dir.write("full/x.txt", "x");
    dir.write("plain-file", "x");
    fs::create_directories(dir / "empty");
    struct {
        std::string source;
        fs::path dest;
        std::string mask;
        std::string message;
    } cases[] = {
        {src.string(), src, "*.txt", "must not be the source folder or lie inside it"},
        {src.string(), src / "seg", "*.txt", "must not be the source folder or lie inside it"},
        {src.string(), src / "." / "x" / ".." / "seg", "*.txt", "lie inside it"},
        {src.string(), dir / "full", "*.txt", "is not empty"},
        {src.string(), dir / "plain-file", "*.txt", "is not a folder"},
        {src.string(), dir / "plain-file" / "seg", "*.txt", "cannot be made"},
        {(dir / "missing").string(), dir / "out1", "*.txt", "source folder does not exist"},
        {src.string(), dir / "out2", "*.doc", "No file matches *.doc in"},
        {src.string(), "", "*.txt", "No destination folder"},
    };
    for (const auto& c : cases) {
        TSegmentRequest r;
        r.sourceFolder = c.source;
        r.destinationFolder = c.dest.string();
        r.fileMask = c.mask;
        TRecorder rec;
        try {
            run(r, rec);
            ADD_FAILURE() << "accepted " << c.dest;
        } catch (const ESegment& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << e.what() << " for " << c.dest;
        }
        // started still -1 shows that every refusal came before segmentStarted.
        EXPECT_EQ(rec.started, -1) << c.dest;
    }
    // The source still holds only a.txt, so no refused destination inside it was created.
    EXPECT_EQ(test::readTree(src).size(), 1u);
    // out1 and out2 would be usable folders; they are refused only for a missing source and an
    // unmatched mask, and must still not appear.
    EXPECT_FALSE(fs::exists(dir / "out1"));
    EXPECT_FALSE(fs::exists(dir / "out2"));
    // An empty folder is a good destination.
    TRecorder rec;
    EXPECT_EQ(run(request(src.string(), dir / "empty"), rec).segmented, 1);
}

TEST(CorpusSegmenter, StopLeavesOnlyWholeCopies) {
    test::TTempDir dir;
    std::string big;
    // b.txt grows past 3 × 64 KiB = 196,608 bytes, so it is written over several progress reports.
    while (big.size() < 3 * 64 * 1024)  // several blocks
        big += utf8ToBytes("このファイルを開く。\r\n", TTextEncoding::ShiftJIS);
    dir.write("src/a.txt", utf8ToBytes("最初のファイル\r\n", TTextEncoding::ShiftJIS));
    dir.write("src/b.txt", big);
    dir.write("src/c.txt", utf8ToBytes("最後のファイル\r\n", TTextEncoding::ShiftJIS));

    auto r = request((dir / "src").string(), dir / "seg");
    // One thread makes a.txt finish before b.txt starts, which the stop condition below relies on.
    r.threads = 1;
    std::atomic<bool> cancel{false};
    TRecorder rec;
    // Stop while b.txt is half written.
    rec.onProgress = [&] {
        // Fires only once a.txt is done and progress has passed 64 KiB, that is, while b.txt is
        // partly written.
        if (rec.results.count("a.txt") && rec.lastBytes > 64 * 1024) cancel = true;
    };
    const TSegmentSummary s = TCorpusSegmenter(r).run(rec, cancel);
    EXPECT_TRUE(s.cancelled);
    // Only a.txt gets a fileDone report; the stopped b.txt gets none.
    EXPECT_EQ(rec.results.size(), 1u);
    const auto copies = test::readTree(dir / "seg");
    ASSERT_EQ(copies.size(), 1u);  // b.txt was removed, c.txt never started
    EXPECT_EQ(copies.begin()->first, "a.txt");
}
