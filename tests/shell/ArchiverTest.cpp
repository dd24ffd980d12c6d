/*
 * Tests the archive writer and reader byte by byte. Archives are built from temporary files with
 * pack, then read back as raw bytes through small helpers (i32, ext, blocksOfFirstMember) to check
 * the header, the entry fields and each member's blocks. Some tests extract the archive again.
 * Others flip, cut or overwrite bytes and check the exception thrown, or the question put through
 * a TScriptedPrompter and what its scripted answer leads to. The fixed offsets used throughout
 * assume the 273-byte header that an empty archive consists of, followed directly by the first
 * entry.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cfloat>
#include <climits>
#include <csignal>
#include <cstring>

#include "TestFiles.h"
#include "common/Prompter.h"
#include "shell/ArchiveReader.h"
#include "shell/Archiver.h"

using namespace corvex;
using namespace corvex::archive;
using namespace corvex::testing;
namespace fs = std::filesystem;

namespace {

// Reads the 32-bit integer stored at byte offset at of an archive image, using the same getInt32
// the archive code uses.
std::int32_t i32(const std::string& s, std::size_t at) {
    return getInt32(reinterpret_cast<const std::uint8_t*>(s.data() + at));
}
// Decodes the 10-byte extended float at offset at, as the header totals and entry dates are
// stored.
double ext(const std::string& s, std::size_t at) {
    return decodeExt80(reinterpret_cast<const std::uint8_t*>(s.data() + at));
}

// L is the block's length word: zero or more means that many compressed bytes, negative means -L
// plain bytes.
struct TBlock {
    std::int32_t L;
    std::size_t at;  // offset of its stored bytes
};

// The blocks of the single member of an archive.
std::vector<TBlock> blocksOfFirstMember(const std::string& a) {
    // The first entry starts at 273, right after the header, with its name length.
    const std::int32_t n = i32(a, 273);
    // The stored size lies 41 bytes past the name, and the block data 45 past it. For the name
    // "a.txt" (n = 5) that is offset 319 for the size and 323 for the first block.
    const std::int32_t stored = i32(a, 273 + 41 + static_cast<std::size_t>(n));
    std::size_t at = 273 + 45 + static_cast<std::size_t>(n);
    const std::size_t end = at + static_cast<std::size_t>(stored);
    std::vector<TBlock> out;
    while (at < end) {
        // Each block is an 8-byte head (length word, then CRC) followed by its bytes. A block with
        // L = -1 advances by 9.
        const std::int32_t L = i32(a, at);
        out.push_back({L, at + 8});
        // The absolute value is taken because plain blocks carry a negative length.
        at += 8 + static_cast<std::size_t>(L < 0 ? -L : L);
    }
    return out;
}

// Writes each named file under dir/src and adds them all, in order, to the archive
// dir/archiveName, creating it or appending to it.
fs::path pack(const TTempDir& dir, const std::vector<std::pair<std::string, std::string>>& files,
              const std::string& archiveName = "doc.cvx") {
    const fs::path src = dir / "src";
    fs::create_directories(src);
    std::vector<fs::path> paths;
    for (const auto& [name, bytes] : files) {
        writeFile(src / name, bytes);
        paths.push_back(src / name);
    }
    TArchiver a;
    a.setDurable(false);
    a.open(dir / archiveName);
    a.addFiles(paths);
    return dir / archiveName;
}

}  // namespace

TEST(Ext80, MatchesTheHardwareFormat) {
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.5,
                             3.0,
                             65536.0,
                             45292.5416666667,
                             1e300,
                             -1e-300,
                             4.9406564584124654e-324,
                             DBL_MAX,
                             123456789012345.0,
                             HUGE_VAL,
                             -HUGE_VAL};
    // Every value must survive encode and decode exactly, including the smallest denormal, DBL_MAX
    // and both infinities.
    for (double v : values) {
        std::uint8_t mine[10];
        encodeExt80(v, mine);
        EXPECT_EQ(decodeExt80(mine), v) << v;
#if defined(__x86_64__) || defined(__i386__)
        // On x86 long double is this very format: compare the bytes with the hardware's.
        long double ld = v;
        std::uint8_t hw[16] = {};
        // long double may occupy 10, 12 or 16 bytes depending on the ABI, so at most 16 are copied
        // and only the first 10 are compared.
        std::memcpy(hw, &ld, sizeof ld < 16 ? sizeof ld : 16);
        EXPECT_EQ(0, std::memcmp(mine, hw, 10)) << v;
#endif
    }
    // NaN compares unequal to itself, so only its NaN-ness is checked.
    std::uint8_t nanBytes[10];
    encodeExt80(std::nan(""), nanBytes);
    EXPECT_TRUE(std::isnan(decodeExt80(nanBytes)));
}

TEST(Archiver, HeaderAndEntryLayout) {
    TTempDir dir;
    const std::string body = textBytes(3000, 7);
    const fs::path doc = pack(dir, {{"a.txt", body}});
    const std::string a = readFile(doc);

    EXPECT_EQ(a.substr(0, 4), std::string("\x38\x12\x00\x00", 4));
    EXPECT_EQ(i32(a, 0), 4664);
    // The version field: RejectsWhatIsNoArchive sets this byte to 2 to get "Unknown version".
    EXPECT_EQ(i32(a, 4), 1);
    // The block size that members are cut into. MembersRoundTripWithTheirBlocks shows the cut at
    // 65536 bytes.
    EXPECT_EQ(i32(a, 12), 65536);
    // The end offset equals the file size.
    EXPECT_EQ(i32(a, 16), static_cast<std::int32_t>(a.size()));
    EXPECT_EQ(i32(a, 20), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(a[24]), 0x12);
    // Two totals records, at 25 and 49, each hold a file count, the plain bytes and the stored
    // bytes. Stored is the file size less the 273-byte header, the 45 fixed entry bytes and the
    // 5-byte name.
    for (std::size_t totals : {25u, 49u}) {
        EXPECT_EQ(i32(a, totals), 1);
        EXPECT_EQ(ext(a, totals + 4), 3000.0);
        EXPECT_EQ(ext(a, totals + 14), static_cast<double>(a.size() - 273 - 45 - 5));
    }
    // Padding up to offset 269, where the comment length is 0.
    EXPECT_EQ(a.substr(73, 196), std::string(196, '\0'));
    EXPECT_EQ(i32(a, 269), 0);

    const std::size_t e = 273;
    EXPECT_EQ(i32(a, e), 5);
    EXPECT_EQ(a.substr(e + 4, 5), "a.txt");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "src" / "a.txt").c_str(), &st), 0);
    // t + 4 is the first byte past the 5-byte name, so every field offset below counts from there.
    const std::size_t t = e + 5;  // the fields after the name
    // The file's modification time, converted by toDayNumber.
    EXPECT_EQ(ext(a, t + 4), toDayNumber(st.st_mtime));
    EXPECT_EQ(i32(a, t + 14) & 0x20, 0x20);
    EXPECT_EQ(getInt16(reinterpret_cast<const std::uint8_t*>(a.data() + t + 18)), 1);
    // The entry records its own offset, 273 for the first member.
    EXPECT_EQ(i32(a, t + 20), 273);
    EXPECT_EQ(i32(a, t + 24), 0);
    EXPECT_EQ(static_cast<std::uint8_t>(a[t + 28]), 0x05);
    EXPECT_EQ(i32(a, t + 29), 3000);
    // The stored size covers everything from t + 45 to the end of the file. The copy at t + 41 is
    // the one blocksOfFirstMember reads.
    EXPECT_EQ(i32(a, t + 33), static_cast<std::int32_t>(a.size() - t - 45));
    EXPECT_EQ(i32(a, t + 37), 3000);
    EXPECT_EQ(i32(a, t + 41), i32(a, t + 33));

    // One compressed block: exactly what compress2 makes at the default level, with the CRC
    // of the stored bytes.
    const auto blocks = blocksOfFirstMember(a);
    ASSERT_EQ(blocks.size(), 1u);
    // compressBound gives the worst-case output size. The string is trimmed to the real length
    // after compress2.
    std::string expected(compressBound(3000), '\0');
    uLongf len = expected.size();
    ASSERT_EQ(
        compress2(reinterpret_cast<Bytef*>(expected.data()), &len,
                  reinterpret_cast<const Bytef*>(body.data()), body.size(), Z_DEFAULT_COMPRESSION),
        Z_OK);
    expected.resize(len);
    EXPECT_EQ(blocks[0].L, static_cast<std::int32_t>(len));
    EXPECT_EQ(a.substr(blocks[0].at, len), expected);
    // The CRC is the 4 bytes just before the block data, and it is taken over the stored
    // (compressed) bytes.
    EXPECT_EQ(static_cast<std::uint32_t>(i32(a, blocks[0].at - 4)),
              crc32(0, reinterpret_cast<const Bytef*>(expected.data()), len));
}

TEST(Archiver, MembersRoundTripWithTheirBlocks) {
    // compressed lists, per block, whether its length word is non-negative.
    struct TCase {
        const char* what;
        std::string bytes;
        std::vector<bool> compressed;  // per block
    } cases[] = {
        {"empty", "", {}},
        {"incompressible", randomBytes(1000, 1), {false}},
        {"one full block", textBytes(65536, 2), {true}},
        {"two blocks", textBytes(65537, 3), {true, false}},
        {"random, two blocks", randomBytes(70000, 4), {false, false}},
    };
    // An empty member has no blocks at all. 65537 text bytes give one full block that compresses,
    // then a 1-byte tail that cannot shrink and is kept plain.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const fs::path doc = pack(dir, {{"m.dat", c.bytes}});
        const auto blocks = blocksOfFirstMember(readFile(doc));
        ASSERT_EQ(blocks.size(), c.compressed.size());
        for (std::size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(blocks[i].L >= 0, c.compressed[i]) << i;
        if (c.bytes.size() == 65537) {
            // The 1-byte tail is stored plain, so its length word is -1.
            EXPECT_EQ(blocks[1].L, -1);
        }

        TArchiver a;
        // OpenExisting reads an archive that must already be there.
        a.open(doc, TArchiver::TOpenMode::OpenExisting);
        fs::create_directory(dir / "out");
        EXPECT_TRUE(a.extractAll(dir / "out"));
        ASSERT_TRUE(fs::exists(dir / "out" / "m.dat"));
        EXPECT_EQ(readFile(dir / "out" / "m.dat"), c.bytes);
    }
}

// A member of many blocks (packed a round at a time on every core) is stored block by block in
// order, each block exactly as packing it alone makes it: compress2 at the default level when
// that is shorter, the plain bytes otherwise, with the CRC of what is stored.
TEST(Archiver, EveryBlockOfALargeMemberIsPackedAloneAndInOrder) {
    std::vector<std::string> plain;
    // 41 full blocks, every third one random (k % 3 == 1) and so stored plain, plus a 1000-byte
    // tail: 42 blocks.
    for (int k = 0; k < 41; ++k)
        plain.push_back(k % 3 == 1 ? randomBytes(65536, 100 + k) : textBytes(65536, 100 + k));
    plain.push_back(textBytes(1000, 7));
    std::string bytes;
    for (const auto& b : plain)
        bytes += b;
    TTempDir dir;
    const fs::path doc = pack(dir, {{"Result.dat", bytes}});
    const std::string a = readFile(doc);
    const auto blocks = blocksOfFirstMember(a);
    ASSERT_EQ(blocks.size(), plain.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::string expected(compressBound(plain[i].size()), '\0');
        uLongf len = expected.size();
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &len,
                            reinterpret_cast<const Bytef*>(plain[i].data()), plain[i].size(),
                            Z_DEFAULT_COMPRESSION),
                  Z_OK);
        expected.resize(len);
        // The block is stored compressed only when compress2 came out strictly shorter. A tie or a
        // growth keeps the plain bytes with L = -size.
        if (len >= plain[i].size()) expected = plain[i];
        const std::int32_t L = len < plain[i].size() ? static_cast<std::int32_t>(len)
                                                     : -static_cast<std::int32_t>(plain[i].size());
        ASSERT_EQ(blocks[i].L, L) << "block " << i;
        ASSERT_EQ(a.substr(blocks[i].at, expected.size()), expected) << "block " << i;
        EXPECT_EQ(static_cast<std::uint32_t>(i32(a, blocks[i].at - 4)),
                  crc32(0, reinterpret_cast<const Bytef*>(expected.data()), expected.size()))
            << "block " << i;
    }
    TArchiver archive;
    archive.open(doc, TArchiver::TOpenMode::OpenExisting);
    fs::create_directory(dir / "out");
    EXPECT_TRUE(archive.extractAll(dir / "out"));
    EXPECT_EQ(readFile(dir / "out" / "Result.dat"), bytes);

    // The blocks are read back side by side and handed on in order; a damaged block in the
    // middle stops the reading there, after every block before it, as read one by one.
    for (const std::size_t bad : {std::size_t{0}, std::size_t{20}, blocks.size() - 1}) {
        SCOPED_TRACE("damaged block " + std::to_string(bad));
        std::string damaged = a;
        // Flipping the first stored byte breaks that block's CRC.
        damaged[static_cast<std::size_t>(blocks[bad].at)] ^= 0x5A;
        TMemorySource source(damaged);
        TArchiveReader reader(source, "doc.cvx");
        const auto members = reader.members();
        ASSERT_FALSE(members.empty());
        std::string got;
        EXPECT_THROW(reader.readMember(members.front(),
                                       [&](const std::uint8_t* p, std::size_t n) {
                                           got.append(reinterpret_cast<const char*>(p), n);
                                       }),
                     EArchiver);
        EXPECT_EQ(got, bytes.substr(0, bad * 65536));
    }
}

TEST(Archiver, SecondSaveAppendsAndExtractionYieldsTheNewestCopies) {
    TTempDir dir;
    const char* names[] = {"Result.dat",   "Result.idx", "FileInfo.dat",
                           "FileInfo.idx", "file.inf",   "state.ini"};
    fs::create_directory(dir / "run");
    double plain = 0;
    // Each save adds six members; the second save uses twice the text and a different body.
    for (int save = 1; save <= 2; ++save) {
        std::vector<fs::path> paths;
        for (const char* n : names) {
            const std::string bytes = std::string(n) + " copy " + std::to_string(save) + "\r\n" +
                                      textBytes(static_cast<std::size_t>(save) * 5000, save);
            writeFile(dir / "run" / n, bytes);
            paths.push_back(dir / "run" / n);
            plain += static_cast<double>(bytes.size());
        }
        TArchiver a;
        a.setDurable(false);
        a.open(dir / "doc.cvx");
        a.addFiles(paths);
    }
    TArchiver a;
    a.open(dir / "doc.cvx");
    EXPECT_EQ(a.header().archiveTotals.fileCount, 12);
    EXPECT_EQ(a.header().segmentTotals.fileCount, 12);
    // Both saves are counted: plain sums the sizes of all 12 files written.
    EXPECT_EQ(a.header().archiveTotals.plainBytes, plain);
    const auto members = a.members();
    ASSERT_EQ(members.size(), 12u);
    double stored = 0;
    for (const auto& m : members)
        stored += m.entry.storedSize;
    EXPECT_EQ(a.header().archiveTotals.storedBytes, stored);
    // Members keep the order they were added in, so index 6 is the first member of the second
    // save.
    EXPECT_EQ(members[6].entry.name, "Result.dat");

    fs::create_directory(dir / "out");
    ASSERT_TRUE(a.extractAll(dir / "out"));
    for (const char* n : names)
        EXPECT_EQ(readFile(dir / "out" / n), readFile(dir / "run" / n)) << n;
    // Only six files come out: each name's newest copy overwrites or wins over the older one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 6);
}

// A replacement takes the place of the newest member of its name: the members after it move up
// (their bytes and offsets intact), the new one goes last, and the header's totals count what
// is there; an archive without the name, or with a member after it that may not move, gets
// the file added.
TEST(Archiver, ReplacingTheNewestMemberOfANameAddsNoCopy) {
    TTempDir dir;
    const fs::path doc = pack(dir, {{"Result.dat", textBytes(70000, 1)},
                                    {"state.ini", "[ConcordanceView]\r\nFocusedLine=1\r\n"},
                                    {"Words.bin", textBytes(140000, 2)},
                                    {"Files.bin", "a list"}});
    // Every member except Result.dat may be moved.
    const auto movable = [](const std::string& name) { return name != "Result.dat"; };
    const std::string newState = "[ConcordanceView]\r\nFocusedLine=25\r\n";
    writeFile(dir / "state.ini", newState);
    // Three rounds of replacement still leave a single state.ini, because each round takes the
    // place of the copy the previous round put last.
    for (int round = 0; round < 3; ++round) {
        TArchiver a;
        a.setDurable(false);
        a.open(doc);
        a.replaceNewest(dir / "state.ini", movable);
    }
    TArchiver a;
    a.open(doc, TArchiver::TOpenMode::OpenExisting);
    std::vector<std::string> names;
    double plain = 0, stored = 0;
    for (const auto& m : a.members()) {
        names.push_back(m.entry.name);
        plain += m.entry.plainSize;
        stored += m.entry.storedSize;
    }
    // state.ini moved from second place to the end, and the members behind it moved up.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Result.dat", "Words.bin", "Files.bin", "state.ini"}));
    EXPECT_EQ(a.header().archiveTotals.fileCount, 4);
    EXPECT_EQ(a.header().archiveTotals.plainBytes, plain);
    EXPECT_EQ(a.header().segmentTotals.storedBytes, stored);
    // The end offset equals the file size, so moving members up leaves no stale tail behind.
    EXPECT_EQ(a.header().endOffset, static_cast<std::int32_t>(fs::file_size(doc)));
    fs::create_directory(dir / "out");
    ASSERT_TRUE(a.extractAll(dir / "out"));
    EXPECT_EQ(readFile(dir / "out" / "Result.dat"), textBytes(70000, 1));
    EXPECT_EQ(readFile(dir / "out" / "Words.bin"), textBytes(140000, 2));
    EXPECT_EQ(readFile(dir / "out" / "Files.bin"), "a list");
    EXPECT_EQ(readFile(dir / "out" / "state.ini"), newState);
    a.close();

    // A member that may not move stands after it: the file is added, nothing moves.
    const fs::path fixed = pack(dir, {{"state.ini", "old"}, {"Result.dat", "table"}}, "b.cvx");
    // No member of the name: added.
    const fs::path none = pack(dir, {{"Result.dat", "table"}}, "c.cvx");
    for (const fs::path& d : {fixed, none}) {
        TArchiver b;
        b.setDurable(false);
        b.open(d);
        b.replaceNewest(dir / "state.ini", movable);
    }
    auto namesOf = [](const fs::path& d) {
        TArchiver r;
        r.open(d, TArchiver::TOpenMode::OpenExisting);
        std::vector<std::string> n;
        for (const auto& m : r.members())
            n.push_back(m.entry.name);
        return n;
    };
    // In b.cvx, state.ini is followed by Result.dat, which may not move, so a second state.ini is
    // appended and the old one stays.
    EXPECT_EQ(namesOf(fixed), (std::vector<std::string>{"state.ini", "Result.dat", "state.ini"}));
    EXPECT_EQ(namesOf(none), (std::vector<std::string>{"Result.dat", "state.ini"}));
}

TEST(Archiver, RejectsWhatIsNoArchive) {
    TTempDir dir;
    writeFile(dir / "notes.cvx", "This is a text file, not an archive, and it is long enough.");
    writeFile(dir / "tiny.cvx", "ab");
    const fs::path good = pack(dir, {{"a", "x"}});
    std::string newer = readFile(good);
    // Byte 4 is the version. Raising it makes the archive one of an unknown version.
    newer[4] = 2;
    writeFile(dir / "newer.cvx", newer);
    // 100 bytes are fewer than the 273-byte header, so reading it runs out of data.
    writeFile(dir / "short.cvx", readFile(good).substr(0, 100));

    struct TCase {
        fs::path path;
        std::string message;
    } cases[] = {
        {dir / "notes.cvx",
         "Bad signature: file \"" + (dir / "notes.cvx").string() + "\" is not a valid archive"},
        {dir / "tiny.cvx", "Stream read error"},
        {dir / "short.cvx", "Stream read error"},
        {dir / "newer.cvx", "Unknown version"},
        {dir / "missing.cvx", "Can not open " + (dir / "missing.cvx").string()},
    };
    for (const auto& c : cases) {
        TArchiver a;
        try {
            a.open(c.path, TArchiver::TOpenMode::OpenExisting);
            ADD_FAILURE() << c.path << " opened";
        } catch (const EArchiver& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // Saving into a file that is no archive leaves it as it was.
    TArchiver a;
    // Even the default open mode, which would create or append, refuses a file that is not an
    // archive, and the file's bytes are left untouched.
    EXPECT_THROW(a.open(dir / "notes.cvx"), EArchiver);
    EXPECT_EQ(readFile(dir / "notes.cvx"),
              "This is a text file, not an archive, and it is long enough.");
}

TEST(Archiver, FlippedByteGivesBadCrcAndTheQuestionDecides) {
    TTempDir dir;
    const fs::path doc =
        pack(dir, {{"first.dat", textBytes(2000, 1)}, {"second.dat", textBytes(2000, 2)}});
    std::string a = readFile(doc);
    const auto blocks = blocksOfFirstMember(a);
    // Byte 10 of the first member's compressed data, so the CRC check fails on first.dat.
    a[blocks[0].at + 10] ^= 0x01;
    writeFile(doc, a);

    // Without a prompter the error reaches the caller.
    {
        TArchiver ar;
        ar.open(doc);
        fs::create_directory(dir / "out0");
        try {
            // Without a prompter, extractAll throws at the first bad member.
            ar.extractAll(dir / "out0");
            ADD_FAILURE() << "no error";
        } catch (const EArchiver& e) {
            EXPECT_STREQ(e.what(), "Bad CRC: data stored in the archive is corrupted");
        }
    }
    // Yes skips the member and goes on; no part file is left behind.
    {
        TScriptedPrompter p;
        p.pushAnswer(TAnswer::Yes);
        TArchiver ar;
        ar.setPrompter(&p);
        ar.open(doc);
        fs::create_directory(dir / "out1");
        EXPECT_TRUE(ar.extractAll(dir / "out1"));
        ASSERT_EQ(p.asked().size(), 1u);
        EXPECT_EQ(p.asked()[0].caption, "Confirmation");
        const std::string& text = p.asked()[0].text;
        EXPECT_NE(text.find("Error : Bad CRC: data stored in the archive is corrupted"),
                  std::string::npos);
        EXPECT_NE(text.find("File : first.dat"), std::string::npos);
        // The question shows the member's plain size with a thousands separator.
        EXPECT_NE(text.find("2,000 bytes  "), std::string::npos);
        EXPECT_NE(text.find("Do you want to continue ?"), std::string::npos);
        // The damaged member is skipped and second.dat is still extracted, so the output folder
        // holds exactly one file.
        EXPECT_FALSE(fs::exists(dir / "out1" / "first.dat"));
        EXPECT_EQ(readFile(dir / "out1" / "second.dat"), textBytes(2000, 2));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out1"), fs::directory_iterator()), 1);
    }
    // No stops silently.
    {
        TScriptedPrompter p;
        p.pushAnswer(TAnswer::No);
        TArchiver ar;
        ar.setPrompter(&p);
        ar.open(doc);
        fs::create_directory(dir / "out2");
        // Answering No makes extractAll return false before anything is written, not even
        // second.dat.
        EXPECT_FALSE(ar.extractAll(dir / "out2"));
        EXPECT_TRUE(fs::is_empty(dir / "out2"));
    }
}

TEST(Archiver, DamagedMemberKeepsTheEarlierCopyOfItsName) {
    TTempDir dir;
    fs::create_directory(dir / "run");
    writeFile(dir / "run" / "Result.dat", "old copy");
    {
        TArchiver a;
        a.setDurable(false);
        a.open(dir / "doc.cvx");
        a.addFile(dir / "run" / "Result.dat");
        writeFile(dir / "run" / "Result.dat", "new copy");
        a.addFile(dir / "run" / "Result.dat");
    }
    std::string a = readFile(dir / "doc.cvx");
    a[a.size() - 2] ^= 0x40;  // inside the second member's only (stored) block
    writeFile(dir / "doc.cvx", a);
    TScriptedPrompter p;
    // YesToAll skips the damaged newer copy without asking again.
    p.pushAnswer(TAnswer::YesToAll);
    TArchiver ar;
    ar.setPrompter(&p);
    ar.open(dir / "doc.cvx");
    fs::create_directory(dir / "out");
    EXPECT_TRUE(ar.extractAll(dir / "out"));
    // Because the newer copy is skipped, the older copy of the same name is the one extracted.
    EXPECT_EQ(readFile(dir / "out" / "Result.dat"), "old copy");
}

TEST(Archiver, TruncatedArchiveExtractsTheMembersBeforeTheCut) {
    TTempDir dir;
    const fs::path doc = pack(dir, {{"one", textBytes(5000, 1)}, {"two", randomBytes(5000, 2)}});
    const std::string a = readFile(doc);
    // "two" holds 5000 random bytes stored plain at the end of the file, so cutting 100 bytes
    // lands inside it.
    writeFile(doc, a.substr(0, a.size() - 100));
    TScriptedPrompter p;
    p.pushAnswer(TAnswer::Yes);
    TArchiver ar;
    ar.setPrompter(&p);
    ar.open(doc);
    fs::create_directory(dir / "out");
    EXPECT_TRUE(ar.extractAll(dir / "out"));
    EXPECT_EQ(readFile(dir / "out" / "one"), textBytes(5000, 1));
    // The member that crosses the cut is not written at all, not even as a partial file.
    EXPECT_FALSE(fs::exists(dir / "out" / "two"));
    ASSERT_EQ(p.asked().size(), 1u);
    // The question names the document and what is wrong with it.
    EXPECT_NE(
        p.asked()[0].text.find("Truncated: file \"" + doc.string() + "\" ends inside this member"),
        std::string::npos)
        << p.asked()[0].text;
}

TEST(Archiver, DamagedNamesAndLengthsAreRefused) {
    TTempDir dir;
    const fs::path doc = pack(dir, {{"abc", "data of abc"}});
    const std::string good = readFile(doc);
    // Overwrites bytes of a good archive at a given offset. The name "abc" (n = 3) lies at 277 and
    // its length at 273.
    auto patched = [&](std::size_t at, const std::string& bytes) {
        std::string a = good;
        a.replace(at, bytes.size(), bytes);
        return a;
    };
    auto le = [](std::int32_t v) {
        std::string s(4, '\0');
        putInt32(reinterpret_cast<std::uint8_t*>(s.data()), v);
        return s;
    };
    // The offsets follow the entry layout for n = 3: stored size at 273+41+3, plain size at
    // 273+32, and the first block's length word at 273+48. Fatal cases throw out of open or
    // extractAll; the others ask one question, answered Yes, and skip the member.
    struct TCase {
        const char* what;
        std::string bytes;
        const char* message;  // of the question, or of the exception when `fatal`
        bool fatal;
    } cases[] = {
        {"name ..", patched(277, "\\.."), "Archive is damaged", false},
        {"name a/.", patched(277, "a/."), "Archive is damaged", false},
        {"huge name length", patched(273, le(0x7FFFFFF0)), "Archive is damaged", true},
        {"name past the end", patched(273, le(4000)), "Stream read error", true},
        {"stored size past the end", patched(273 + 41 + 3, le(0x7FFFFFF0)), "Truncated: file",
         false},
        {"block length past the member", patched(273 + 48, le(-0x7FFFFFFF - 1)),
         "Archive is damaged", false},
        {"plain size too small", patched(273 + 32, le(3)), "Archive is damaged", false},
        {"huge block size", patched(12, le(0x7FFFFFFF)), "Archive is damaged", true},
        {"comment past the end", patched(269, le(1 << 30)), "Stream read error", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir / "bad.cvx", c.bytes);
        const fs::path out = dir / "out";
        fs::remove_all(out);
        fs::create_directory(out);
        TScriptedPrompter p;
        p.pushAnswer(TAnswer::Yes);
        try {
            TArchiver a;
            a.setPrompter(&p);
            a.open(dir / "bad.cvx");
            EXPECT_TRUE(a.extractAll(out));
            EXPECT_FALSE(c.fatal);
            ASSERT_EQ(p.asked().size(), 1u);
            EXPECT_NE(p.asked()[0].text.find(c.message), std::string::npos) << p.asked()[0].text;
        } catch (const EArchiver& e) {
            EXPECT_TRUE(c.fatal) << e.what();
            EXPECT_STREQ(e.what(), c.message);
        }
        // In every case, fatal or not, nothing is extracted.
        EXPECT_TRUE(fs::is_empty(out));
    }
}

TEST(Archiver, FolderEntryCreatesNothing) {
    TTempDir dir;
    // "sub" is the first member; its 3-byte name puts its flag byte at 273+4+3+24.
    const fs::path doc = pack(dir, {{"sub", ""}, {"x", "x"}});
    std::string a = readFile(doc);
    a[273 + 4 + 3 + 24] = 0x06;  // folder + complete
    writeFile(doc, a);
    TArchiver ar;
    ar.open(doc);
    fs::create_directory(dir / "out");
    EXPECT_TRUE(ar.extractAll(dir / "out"));
    // A folder entry makes no directory, and the following member still extracts.
    EXPECT_FALSE(fs::exists(dir / "out" / "sub"));
    EXPECT_EQ(readFile(dir / "out" / "x"), "x");
}

TEST(Archiver, FailedAppendLeavesTheStoredMembersReadable) {
    TTempDir dir;
    const fs::path doc = pack(dir, {{"keep.dat", textBytes(20000, 5)}});
    const std::string before = readFile(doc);
    writeFile(dir / "big.dat", randomBytes(400000, 9));
    writeFile(dir / "small.dat", "small");

    // A file size limit makes the write fail part-way through the second new member.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit lim = old;
    // The limit leaves room for small.dat. big.dat is 400000 random bytes that will be stored
    // plain, so its write crosses the limit.
    lim.rlim_cur = before.size() + 200000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    {
        TArchiver a;
        a.open(doc);
        EXPECT_THROW(a.addFiles({dir / "small.dat", dir / "big.dat"}), EArchiver);
    }
    // The limit is restored before any check, so the later reads and extraction run without it.
    setrlimit(RLIMIT_FSIZE, &old);

    // The archive is byte for byte as before: even small.dat, which fit, is not kept.
    EXPECT_EQ(readFile(doc), before);
    TArchiver a;
    a.open(doc);
    fs::create_directory(dir / "out");
    EXPECT_TRUE(a.extractAll(dir / "out"));
    EXPECT_EQ(readFile(dir / "out" / "keep.dat"), textBytes(20000, 5));
    EXPECT_FALSE(fs::exists(dir / "out" / "small.dat"));
}

TEST(Archiver, CreateFailuresAndMissingFiles) {
    TTempDir dir;
    writeFile(dir / "plain", "x");
    TArchiver a;
    try {
        // The parent "plain" is a file, so the archive cannot be created under it.
        a.open(dir / "plain" / "doc.cvx");
        ADD_FAILURE();
    } catch (const EArchiver& e) {
        EXPECT_EQ(e.what(), "Can not create " + (dir / "plain" / "doc.cvx").string());
    }
    // A missing member file is skipped; the archive stays a valid empty one.
    a.open(dir / "doc.cvx");
    a.addFile(dir / "nothing-here");
    EXPECT_EQ(a.header().archiveTotals.fileCount, 0);
    // An empty archive is just the 273-byte header.
    EXPECT_EQ(fs::file_size(dir / "doc.cvx"), 273u);
    a.close();
    // After close, the end offset written in the header is 273.
    EXPECT_EQ(i32(readFile(dir / "doc.cvx"), 16), 273);
}

// Totals that a damaged or made-up header gives are carried on without overflowing (found by
// the archive fuzz target; the sanitizer build fails on the overflow).
TEST(Archiver, AppendingToAHeaderAtItsLimits) {
    TTempDir dir;
    const fs::path doc = pack(dir, {{"one", "1"}});
    std::string a = readFile(doc);
    // Both file counts, at 25 and 49, are set to INT32_MAX.
    putInt32(reinterpret_cast<std::uint8_t*>(a.data()) + 25, INT32_MAX);
    putInt32(reinterpret_cast<std::uint8_t*>(a.data()) + 49, INT32_MAX);
    writeFile(doc, a);
    writeFile(dir / "two", "2");
    TArchiver ar;
    ar.setDurable(false);
    ar.open(doc);
    ar.addFile(dir / "two");
    // Adding one more file leaves the count at INT32_MAX rather than wrapping, while the member
    // list still holds both files.
    EXPECT_EQ(ar.header().archiveTotals.fileCount, INT32_MAX);
    EXPECT_EQ(ar.members().size(), 2u);
}

TEST(Archiver, ProgressReportsStartPercentsAndEnd) {
    struct TLog : TArchiveProgress {
        // Events are logged in the order they arrive, with -1 and -2 marking start and end.
        std::vector<int> events;  // -1 start, -2 end, else percent
        void archiveStart() override { events.push_back(-1); }
        void archiveProgress(int p) override { events.push_back(p); }
        void archiveEnd() override { events.push_back(-2); }
    } log;
    TTempDir dir;
    writeFile(dir / "f", textBytes(200000, 3));
    TArchiver a;
    a.setDurable(false);
    a.setProgress(&log);
    a.open(dir / "doc.cvx");
    a.addFile(dir / "f");
    // At least start, 0, 100 and end must be reported.
    ASSERT_GE(log.events.size(), 4u);
    EXPECT_EQ(log.events.front(), -1);
    EXPECT_EQ(log.events[1], 0);
    EXPECT_EQ(log.events[log.events.size() - 2], 100);
    EXPECT_EQ(log.events.back(), -2);
    // The percents between start and end never go down.
    EXPECT_TRUE(std::is_sorted(log.events.begin() + 1, log.events.end() - 1));
}

TEST(Archiver, MemberFileNames) {
    EXPECT_EQ(memberFileName("Result.dat"), "Result.dat");
    // Only the last component is kept, after either kind of separator.
    EXPECT_EQ(memberFileName("sub\\dir\\file.inf"), "file.inf");
    EXPECT_EQ(memberFileName("../../etc/passwd"), "passwd");
    EXPECT_EQ(memberFileName("\x95\x5C.dat"), "\x95\x5C.dat");  // trail byte 5C is no separator
    // Empty names, dot names and names ending in a separator give "", which marks the name as
    // refused.
    for (const char* bad : {"", ".", "..", "a\\..", "dir/"})
        EXPECT_EQ(memberFileName(bad), "") << bad;
    // A name with an embedded NUL is refused as well.
    EXPECT_EQ(memberFileName(std::string("a\0b", 3)), "");
}
