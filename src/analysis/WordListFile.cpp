/*
 * Stores a stamped corpus word list as little-endian bytes and reads it back. serialize drives
 * TWriter to lay down the signature, version, rule, file stamps, the list's file counts and then
 * the words with their counts. parse walks the same order with TReader, whose reads report false
 * when too few bytes remain, so a short or malformed input ends as nullopt rather than as a
 * partial list. write goes through serialize and a temporary file, and read loads the whole file
 * and hands it to parse. TFileStamp::of and isCurrentFor decide whether a kept list still matches
 * its corpus.
 */
#include "analysis/WordListFile.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace corvex {

namespace {

constexpr char kSignature[8] = {'C', 'V', 'X', 'W', 'O', 'R', 'D', 'S'};
// Version 2 puts the rule field right after the version; parse also accepts version 1, which has
// no rule field and is read as rule 0.
constexpr std::int32_t kVersion = 2;
// Version 1 had no word rule: its lists were all counted by the byte rule.
constexpr std::int32_t kVersionWithoutRule = 1;

// Appends fixed-width integers least significant byte first, building the whole file in memory
// before anything is written.
class TWriter {
  public:
    void bytes(std::string_view b) { m_out.append(b); }
    template <class T>
    void number(T v) {
        // Shifting an unsigned copy keeps the sign bit from spreading: an Int64 of -1 (the size of
        // an unreadable file) is written as eight 0xFF bytes and reads back as -1.
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            m_out.push_back(static_cast<char>(u & 0xFF));
            u = static_cast<decltype(u)>(u >> 8);
        }
    }
    const std::string& text() const { return m_out; }

  private:
    std::string m_out;
};

class TReader {
  public:
    explicit TReader(std::string_view in) : m_in(in) {}
    bool bytes(std::size_t n, std::string_view& out) {
        // Compares n with what is left rather than computing m_pos + n, so a huge n cannot wrap
        // the sum; on failure the position does not move.
        if (n > m_in.size() - m_pos) return false;
        out = m_in.substr(m_pos, n);
        m_pos += n;
        return true;
    }
    template <class T>
    bool number(T& v) {
        std::string_view b;
        if (!bytes(sizeof(T), b)) return false;
        std::make_unsigned_t<T> u = 0;
        // Builds the value from the last byte back to the first: the bytes 02 00 00 00 give the
        // Int32 2.
        for (std::size_t i = sizeof(T); i-- > 0;)
            u = static_cast<decltype(u)>((u << 8) | static_cast<unsigned char>(b[i]));
        v = static_cast<T>(u);
        return true;
    }
    std::size_t left() const { return m_in.size() - m_pos; }

  private:
    std::string_view m_in;
    std::size_t m_pos = 0;
};

}  // namespace

TFileStamp TFileStamp::of(const std::string& path) {
    TFileStamp s;
    s.path = path;
    struct stat st {};
    // A path that is missing, unreadable or not a regular file keeps size -1 and modified 0.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.size = static_cast<std::int64_t>(st.st_size);
        // Seconds and nanoseconds are folded into one count: 1 s and 5 ns give 1000000005.
        s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return s;
}

bool TStampedWordList::isCurrentFor(const std::vector<std::string>& paths) const {
    if (paths.size() != files.size()) return false;
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (files[i].path != paths[i] || TFileStamp::of(paths[i]) != files[i]) return false;
    return true;
}

std::string TWordListFile::serialize(const TStampedWordList& stamped) {
    TWriter w;
    w.bytes(std::string_view(kSignature, sizeof kSignature));
    w.number<std::int32_t>(kVersion);
    // Rule field: UTF-8 (1) wins when both flags are set, then Shift-JIS words (2), else the byte
    // rule (0); parse maps 1 and 2 back to the two flags.
    w.number<std::int32_t>(stamped.list.utf8 ? 1 : stamped.list.shiftJisWords ? 2 : 0);
    w.number<std::int64_t>(static_cast<std::int64_t>(stamped.files.size()));
    for (const TFileStamp& f : stamped.files) {
        w.number<std::int32_t>(static_cast<std::int32_t>(f.path.size()));
        w.bytes(f.path);
        w.number<std::int64_t>(f.size);
        w.number<std::int64_t>(f.modified);
    }
    const TCorpusWordList& list = stamped.list;
    w.number<std::int64_t>(list.shiftJisFiles);
    w.number<std::int64_t>(list.otherHighFiles);
    w.number<std::int64_t>(static_cast<std::int64_t>(list.entries().size()));
    w.number<std::int64_t>(list.total());
    for (const TCorpusWordList::TEntry& e : list.entries()) {
        // The word is cut to kMaxWordBytes before its one-byte length is written, so the written
        // length and the written bytes agree.
        const std::string_view word =
            std::string_view(e.word).substr(0, TCorpusWordList::kMaxWordBytes);
        w.number<std::uint8_t>(static_cast<std::uint8_t>(word.size()));
        w.bytes(word);
        w.number<std::int64_t>(e.count);
    }
    return w.text();
}

void TWordListFile::write(const std::filesystem::path& file, const TStampedWordList& stamped) {
    const std::string bytes = serialize(stamped);
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The stream is closed before the check, so a write error that shows only when the buffer
        // is flushed still fails the stream state.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            throw std::runtime_error("Can not create " + file.string());
        }
    }
    std::error_code ec;
    // Renaming the finished temporary file over the target replaces the old list in one step; on
    // failure the temporary file is removed and the old file is left as it was.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error("Can not create " + file.string());
    }
}

std::optional<TStampedWordList> TWordListFile::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The whole file is read into memory; parse alone decides whether it holds a list.
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(data);
}

std::optional<TStampedWordList> TWordListFile::parse(std::string_view data) {
    TReader r(data);

    std::string_view signature;
    std::int32_t version = 0;
    if (!r.bytes(sizeof kSignature, signature) ||
        std::memcmp(signature.data(), kSignature, sizeof kSignature) != 0 || !r.number(version) ||
        (version != kVersion && version != kVersionWithoutRule))
        return std::nullopt;
    std::int32_t rule = 0;
    // Only version 2 carries the rule field; version 1 keeps rule 0 and so the byte rule. A rule
    // outside 0..2 rejects the file.
    if (version == kVersion && (!r.number(rule) || rule < 0 || rule > 2)) return std::nullopt;

    TStampedWordList result;
    std::int64_t fileCount = 0;
    // Each record takes at least 20 bytes, so a count beyond what is left is a damaged file,
    // not a reason to reserve memory.
    if (!r.number(fileCount) || fileCount < 0 ||
        static_cast<std::uint64_t>(fileCount) > r.left() / 20)
        return std::nullopt;
    result.files.reserve(static_cast<std::size_t>(fileCount));
    for (std::int64_t i = 0; i < fileCount; ++i) {
        std::int32_t length = 0;
        std::string_view path;
        TFileStamp stamp;
        // Each record is an Int32 path length, the path bytes, then size and modified as Int64; a
        // short read or a negative length rejects the file.
        if (!r.number(length) || length < 0 || !r.bytes(static_cast<std::size_t>(length), path) ||
            !r.number(stamp.size) || !r.number(stamp.modified))
            return std::nullopt;
        stamp.path = std::string(path);
        result.files.push_back(std::move(stamp));
    }

    std::int64_t shiftJis = 0, otherHigh = 0, wordCount = 0, total = 0;
    // The smallest word entry is 10 bytes (length byte, one word byte, Int64 count), so a word
    // count above a tenth of the bytes left is refused before any memory is reserved.
    if (!r.number(shiftJis) || !r.number(otherHigh) || !r.number(wordCount) || !r.number(total) ||
        wordCount < 0 || static_cast<std::uint64_t>(wordCount) > r.left() / 10)
        return std::nullopt;
    std::vector<TCorpusWordList::TEntry> entries;
    entries.reserve(static_cast<std::size_t>(wordCount));
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < wordCount; ++i) {
        std::uint8_t length = 0;
        std::string_view word;
        std::int64_t count = 0;
        // A zero-length word, or a count of zero or below, makes the file invalid.
        if (!r.number(length) || length == 0 || !r.bytes(length, word) || !r.number(count) ||
            count <= 0)
            return std::nullopt;
        // The running sum must not overflow Int64, and at the end it must equal the stored total.
        if (__builtin_add_overflow(sum, count, &sum)) return std::nullopt;
        entries.push_back({std::string(word), count});
    }
    // Bytes left over after the last entry also reject the file, so the input must be consumed
    // exactly.
    if (r.left() != 0 || sum != total) return std::nullopt;
    result.list = TCorpusWordList(std::move(entries));
    result.list.shiftJisFiles = shiftJis;
    result.list.otherHighFiles = otherHigh;
    result.list.utf8 = rule == 1;
    result.list.shiftJisWords = rule == 2;
    return result;
}

}  // namespace corvex
