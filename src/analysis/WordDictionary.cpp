/*
 * Manages word lists stored as files in a folder under the program folder: it lists their names,
 * turns a name into a path, reads a file whole and holds its lines for membership tests. loadFile
 * keeps the file's text once in m_text and indexes each distinct non-empty line in m_slots, an
 * open-addressing hash table of text offsets plus one; m_hasEmpty records whether the file had an
 * empty line. contains looks a word up through slotOf. save writes a list back with CR LF line
 * ends, and TWordSets loads the exclusion and inclusion lists that a choice names.
 */
#include "analysis/WordDictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

namespace corvex {

namespace fs = std::filesystem;

namespace {

std::string openError(const fs::path& path, int error) {
    // The wording of the platform's file-open error.
    return "Cannot open file \"" + path.string() + "\". " + std::strerror(error);
}

bool endsWithExtension(const std::string& name) {
    const std::string_view ext = TWordDictionary::kExtension;
    // A name no longer than the extension, such as the bare extension, is not a list; the name's
    // tail is lowered for ASCII letters only and then compared with kExtension byte by byte.
    if (name.size() <= ext.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const char a = name[name.size() - ext.size() + i];
        const char lower = a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a;
        if (lower != ext[i]) return false;
    }
    return true;
}

}  // namespace

fs::path TWordDictionary::folder(const fs::path& programFolder) {
    return programFolder / kFolderName;
}

std::vector<std::string> TWordDictionary::names(const fs::path& programFolder) {
    std::vector<std::string> out;
    std::error_code ec;
    // An error opening or advancing the directory ends the listing with what was found so far; an
    // entry whose type cannot be read is skipped.
    for (fs::directory_iterator it(folder(programFolder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (endsWithExtension(name)) out.push_back(name);
    }
    // Sorted by byte value, so upper-case names come before lower-case ones.
    std::sort(out.begin(), out.end());
    return out;
}

// An empty name, ".", ".." or any name with a slash is refused with the same message as a file
// that does not exist.
fs::path TWordDictionary::pathOf(const fs::path& programFolder, std::string_view name) {
    // The name comes from the settings file too; only a file of the folder itself is read.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        throw EDictionaryFile(openError(folder(programFolder) / std::string(name), ENOENT));
    return folder(programFolder) / std::string(name);
}

std::vector<std::string> TWordDictionary::splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF counts as one line end, and a lone CR or LF also ends a line: "a\r\n\r\nb" gives
        // "a", "", "b". A final line end adds no empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string TWordDictionary::joinLines(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        // Every word, the last included, is followed by CR LF, so splitLines(joinLines(w)) gives w
        // back whenever no word holds CR or LF.
        out += w;
        out += "\r\n";
    }
    return out;
}

namespace {

// A file descriptor closed when it goes.
struct TFd {
    int fd = -1;
    ~TFd() {
        if (fd >= 0) ::close(fd);
    }
};

// The whole regular file, at most `limit` bytes; EDictionaryFile for anything else. A FIFO
// opens without waiting for a writer and is refused, as is a device.
std::string readRegularFile(const fs::path& path, std::int64_t limit) {
    // The type is checked with fstat on this descriptor, so the file examined is the one that is
    // read.
    TFd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) throw EDictionaryFile(openError(path, errno));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) throw EDictionaryFile(openError(path, errno));
    if (S_ISDIR(st.st_mode)) throw EDictionaryFile(openError(path, EISDIR));
    if (!S_ISREG(st.st_mode))
        throw EDictionaryFile("Cannot open file \"" + path.string() +
                              "\". It is not a regular file (a device, a pipe or a socket).");
    auto tooLarge = [&](std::int64_t size) {
        return EDictionaryFile("The word list \"" + path.string() + "\" is too large (" +
                               std::to_string(size) + " bytes; at most " + std::to_string(limit) +
                               ").");
    };
    if (st.st_size > limit) throw tooLarge(st.st_size);
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    auto readSome = [&](char* into, std::size_t n) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(f.fd, into, n);
            if (got >= 0) return static_cast<std::size_t>(got);
            // A read interrupted by a signal is retried; any other error ends the load.
            if (errno != EINTR) throw EDictionaryFile(openError(path, errno));
        }
    };
    while (done < text.size()) {
        const std::size_t got = readSome(text.data() + done, text.size() - done);
        // A zero read before the stat size is reached means the file shrank, and the text is cut
        // to what was read.
        if (got == 0) break;
        done += got;
    }
    text.resize(done);
    // A file that grew since it was looked at is read on to its end, within the limit.
    if (done == static_cast<std::size_t>(st.st_size)) {
        char more[65536];
        for (std::size_t got; (got = readSome(more, sizeof more)) > 0;) {
            text.append(more, got);
            // Checked after each chunk of up to 64 KiB, so the text may reach limit bytes, and one
            // byte more throws.
            if (static_cast<std::int64_t>(text.size()) > limit)
                throw tooLarge(static_cast<std::int64_t>(text.size()));
        }
    }
    return text;
}

std::size_t hashOf(std::string_view word) {
    return std::hash<std::string_view>{}(word);
}

}  // namespace

std::string_view TWordDictionary::lineAt(std::uint32_t offset) const {
    std::size_t end = offset;
    while (end < m_text.size() && m_text[end] != '\r' && m_text[end] != '\n')
        ++end;
    return std::string_view(m_text).substr(offset, end - offset);
}

std::size_t TWordDictionary::slotOf(std::string_view word) const {
    // The table size is a power of two (1024, then doubled), so the mask does the modulo; a slot
    // holds a line's offset plus one, and 0 marks a free slot.
    const std::size_t mask = m_slots.size() - 1;
    // Linear probing returns either the slot holding this word or the first free slot where it
    // would go; a free slot exists because insert keeps the table at most half full.
    for (std::size_t i = hashOf(word) & mask;; i = (i + 1) & mask) {
        const std::uint32_t s = m_slots[i];
        if (s == 0) return i;
        // A line ends at CR, LF or the end of the text: equal bytes and an end right after.
        const std::size_t at = s - 1;
        // Requiring a line end right after the bytes keeps "cat" from matching the line "cats".
        if (at + word.size() <= m_text.size() &&
            std::memcmp(m_text.data() + at, word.data(), word.size()) == 0 &&
            (at + word.size() == m_text.size() || m_text[at + word.size()] == '\r' ||
             m_text[at + word.size()] == '\n'))
            return i;
    }
}

void TWordDictionary::grow() {
    std::vector<std::uint32_t> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
    const std::size_t mask = m_slots.size() - 1;
    for (std::uint32_t s : old) {
        if (s == 0) continue;
        // Each entry is rehashed from its line's text, because its slot depends on the new mask.
        std::size_t i = hashOf(lineAt(s - 1)) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

void TWordDictionary::insert(std::uint32_t offset, std::size_t length) {
    // The table holds only non-empty lines, so a flag records an empty one.
    if (length == 0) {
        m_hasEmpty = true;
        return;
    }
    // Keeps the table at most half full: with 1024 slots the 512th distinct line still fits, and
    // the 513th first doubles the table to 2048.
    if ((m_size + 1) * 2 > m_slots.size()) grow();
    const std::size_t i = slotOf(std::string_view(m_text).substr(offset, length));
    // A duplicate line keeps its first offset and is not counted again in m_size.
    if (m_slots[i] != 0) return;  // a line seen before
    m_slots[i] = offset + 1;
    ++m_size;
}

bool TWordDictionary::contains(std::string_view word) const {
    // An empty word is found only when the file had an empty line.
    if (word.empty()) return m_hasEmpty;
    // A line never holds a line end.
    if (m_slots.empty() || word.find_first_of("\r\n") != std::string_view::npos) return false;
    // Reached only with a non-empty table; m_slots stays empty until a non-empty line is inserted,
    // and slotOf needs at least one slot.
    return m_slots[slotOf(word)] != 0;
}

void TWordDictionary::clear() {
    m_text.clear();
    // shrink_to_fit asks the string to release its storage too.
    m_text.shrink_to_fit();
    m_slots = {};
    m_size = 0;
    m_hasEmpty = false;
}

void TWordDictionary::loadFile(const fs::path& path) {
    // Built in a local set and moved into *this only at the end, so a read error leaves the
    // current contents as they were.
    TWordDictionary set;
    set.m_text = readRegularFile(path, kMaxFileBytes);
    // Lines as splitLines cuts them, found where they lie.
    const std::string_view text = set.m_text;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        set.insert(static_cast<std::uint32_t>(start), i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) set.insert(static_cast<std::uint32_t>(start), text.size() - start);
    *this = std::move(set);
}

void TWordDictionary::load(const fs::path& programFolder, std::string_view name) {
    loadFile(pathOf(programFolder, name));
}

void TWordDictionary::save(const fs::path& path, const std::vector<std::string>& words) {
    // errno is cleared so that a failed open that sets none reports EACCES instead of a stale
    // code.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw EDictionaryFile(openError(path, errno != 0 ? errno : EACCES));
    const std::string text = joinLines(words);
    // Written in binary mode so that the CR LF ends reach the file unchanged; close flushes the
    // data, so the check after it also catches a failed write.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw EDictionaryFile(openError(path, EIO));
}

TWordSets::TWordSets(const TDictionaryChoice& choice, const fs::path& programFolder) {
    const std::string exclusion = choice.exclusionInUse();
    const std::string inclusion = choice.inclusionInUse();
    if (!exclusion.empty()) m_exclusion.load(programFolder, exclusion);
    if (!inclusion.empty()) m_inclusion.load(programFolder, inclusion);
    // A list is used only when the choice names one; an error loading either list propagates out
    // of the constructor.
    m_useExclusion = !exclusion.empty();
    m_useInclusion = !inclusion.empty();
}

}  // namespace corvex
