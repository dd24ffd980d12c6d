/*
 * Turns a list of concepts into the concept dictionary text file and back, and moves that file
 * between disk and the concept table. format writes the header, one block per concept and the end
 * line, with CR LF after each line. parse reads the lines back into concepts without decoding any
 * byte, so the table's own encoding passes through unchanged. exportTo and importFrom join these
 * to readFile and writeFile, which report failures as EInOutError.
 */
#include "semlist/ConceptTextFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "engine/CharTable.h"
#include "semlist/ConceptRecord.h"

namespace corvex {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Builds the text an EInOutError carries; an err of 0 leaves out the reason, so ("a.txt", "read",
// 0) gives just "I/O error: cannot read a.txt".
std::string ioMessage(const std::filesystem::path& file, std::string_view what, int err) {
    std::string msg = "I/O error: cannot " + std::string(what) + " " + file.string();
    if (err != 0) msg += ": " + std::string(std::strerror(err));
    return msg;
}

std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    // Pads to at least two digits: 3 becomes "03", 12 stays "12".
    return s.size() < 2 ? "0" + s : s;
}

std::string fourDigits(int v) {
    std::string s = std::to_string(v);
    // Left-pads with zeros to four characters: 7 becomes "0007", and a longer number is kept
    // whole.
    while (s.size() < 4)
        s.insert(s.begin(), '0');
    return s;
}

// The first byte of a member line: a word character, but not the grave accent, which the
// word table counts as a letter.
bool startsMember(std::string_view line) {
    return !line.empty() && line.front() != '`' && isWordChar(line.front());
}

}  // namespace

TExportTime TExportTime::now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX re-entrant form; tm_year counts from 1900 and tm_mon from 0, hence
    // the offsets in the line below.
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string TExportTime::text() const {
    // Only year and month are padded: year 7, month 3, day 5, hour 9, minute 4 give "0007/03/5
    // 9:4".
    return fourDigits(year) + "/" + twoDigits(month) + "/" + std::to_string(day) + " " +
           std::to_string(hour) + ":" + std::to_string(minute);
}

std::string TConceptTextFile::format(const std::vector<TConcept>& concepts,
                                     const TExportTime& time) {
    std::string out;
    auto line = [&out](std::string_view a, std::string_view b = {}) {
        out.append(a);
        out.append(b);
        out.append(kCrLf);
    };
    line(kTitleLine);
    // The count is of the concepts passed in, which exportTo takes from the whole table.
    line(kCountPrefix, std::to_string(concepts.size()));
    line(kTimePrefix, time.text());
    line(kStartLine);
    line(kSeparatorLine);
    for (const auto& c : concepts) {
        line("@", c.conceptName);
        if (!c.groupName.empty()) line("$", c.groupName);
        // The members are written as stored, with one CR LF after them; the line breaks inside
        // them stay as they are.
        line(c.members);
        line(kSeparatorLine);
    }
    line(kEndLine);
    return out;
}

std::vector<TConcept> TConceptTextFile::parse(std::string_view bytes) {
    std::vector<TConcept> out;
    TConcept pending;
    bool namePending = false;
    bool hasMember = false;
    // A concept is kept only when it has both a name and a member line; flush also clears the
    // pending state, so a block without members leaves nothing behind.
    auto flush = [&] {
        if (namePending && hasMember) out.push_back(pending);
        pending = TConcept{};
        namePending = false;
        hasMember = false;
    };

    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Lines end with CR LF; a lone LF or CR ends one as well.
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end;
        if (pos < bytes.size()) {
            // CR LF counts as one break and a lone CR or LF as one, so "\n\r" yields an empty
            // line, which the check below skips.
            if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ++pos;
            ++pos;
        }

        if (line.empty()) continue;
        // "@" starts a new concept even with nothing after it; such a line leaves no name pending,
        // so the member lines after it are dropped until the next "@" with a name.
        if (line.front() == '@') {
            flush();
            if (line.size() > 1) {
                pending.conceptName = std::string(line.substr(1));
                namePending = true;
            }
        } else if (line.front() == '$') {
            // A "$" line counts only after a name, and a later "$" in the same block replaces the
            // earlier group.
            if (line.size() > 1 && namePending) pending.groupName = std::string(line.substr(1));
        } else if (startsMember(line)) {
            if (namePending) {
                pending.members.append(line);
                pending.members.append(kCrLf);
                hasMember = true;
            }
        }
    }
    // Keeps the last block, which has no following "@" to flush it.
    flush();
    return out;
}

bool TConceptTextFile::exportTo(TConceptTable& table, const std::filesystem::path& file,
                                const TExportTime& time) {
    auto concepts = table.all();
    if (concepts.empty()) return false;
    writeFile(file, format(concepts, time));
    return true;
}

int TConceptTextFile::importFrom(TConceptTable& table, const std::filesystem::path& file) {
    auto concepts = parse(readFile(file));
    int added = 0;
    // One commit for the whole file: a commit per concept costs a disk sync each.
    auto transaction = table.transaction();
    for (auto& c : concepts) {
        // A name already in the table is skipped and the concept stored under it is left
        // untouched.
        if (table.find(c.conceptName)) continue;
        // parse leaves a CR LF after every member line; trimMembersEnd is applied before the
        // insert.
        c.members = trimMembersEnd(std::move(c.members));
        table.insert(c);
        ++added;
    }
    transaction.commit();
    return added;
}

std::string TConceptTextFile::readFile(const std::filesystem::path& file) {
    std::error_code ec;
    // Asked with an error_code so a missing path does not throw here; a directory is refused with
    // EISDIR before any stream is opened on it.
    if (std::filesystem::is_directory(file, ec)) throw EInOutError(ioMessage(file, "read", EISDIR));
    std::ifstream in(file, std::ios::binary);
    // errno may be 0 when the open fails, and then the message carries no reason.
    if (!in) throw EInOutError(ioMessage(file, "read", errno));
    // Binary mode keeps every CR byte as stored, which parse needs to find the line breaks.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw EInOutError(ioMessage(file, "read", errno));
    return bytes;
}

void TConceptTextFile::writeFile(const std::filesystem::path& file, std::string_view bytes) {
    // trunc replaces the whole of any existing file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw EInOutError(ioMessage(file, "write", errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only on the flush is still caught by the
    // check after it.
    out.close();
    if (!out) throw EInOutError(ioMessage(file, "write", errno));
}

}  // namespace corvex
