#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

class TSqliteDb;

// Rows in SQLite's record format, the bytes a row of a table is stored as, made the way
// SQLite's own insert stores values into columns of these affinities: an integer in its
// smallest form (0 and 1 in none at all), a real that holds an integer as that integer, a NaN
// as null, a text as its bytes. A record made here and the same values inserted by SQLite are
// the same bytes.
class TRecordBuilder {
  public:
    // A value a field at a time, so these are made inline: a search makes tens of millions.
    void addNull() { *headerRoom(1) = 0; }
    void addInt(std::int64_t value);
    // A value of a column with REAL affinity.
    void addReal(double value);
    void addText(std::string_view text);
    // Appends the record of the values added so far to `out` and starts the next one.
    void finishTo(std::string& out);

  private:
    // Room for n more bytes at the end of the filled part of a buffer kept between records.
    static unsigned char* room(std::vector<unsigned char>& buffer, std::size_t& length,
                               std::size_t n) {
        if (length + n > buffer.size()) [[unlikely]]
            grow(buffer, length + n);
        unsigned char* at = buffer.data() + length;
        length += n;
        return at;
    }
    static void grow(std::vector<unsigned char>& buffer, std::size_t needed);
    unsigned char* headerRoom(std::size_t n) { return room(m_header, m_headerLength, n); }
    unsigned char* bodyRoom(std::size_t n) { return room(m_body, m_bodyLength, n); }

    // Kept between records, so that a record costs no allocation: the serial types and the
    // values, each filled up to its length.
    std::vector<unsigned char> m_header;
    std::vector<unsigned char> m_body;
    std::size_t m_headerLength = 0;
    std::size_t m_bodyLength = 0;
};

// An in-memory SQLite database holding one table with an INTEGER PRIMARY KEY, built directly
// from records given in ascending key order (as TRecordBuilder makes them): the file's pages
// are laid out here, leaves filled left to right and the levels above them built once, with no
// page split, no journal and no statement per row. The image is meant to be opened with
// sqlite3_deserialize and copied into a table of the same schema by an INSERT ... SELECT *,
// which SQLite runs as a copy of the stored records.
class TTableImage {
  public:
    // `createSql` is the table's CREATE TABLE statement as the schema records it, naming
    // `table`. Page sizes are powers of two from 512 to 65536.
    TTableImage(std::string createSql, std::string table, int pageSize = 32768);

    // Starts an empty table.
    void clear();
    // The next row; keys must ascend. A record must fit a page (no overflow pages here).
    void add(std::int64_t key, std::string_view record);
    std::size_t rowCount() const { return m_rows; }
    // The bytes of the database file; valid until the next add or clear.
    std::string& finish();

    // The longest record a page of this size holds without overflow pages.
    std::size_t maxRecordSize() const;

  private:
    struct TChild {
        std::uint32_t page;
        std::int64_t maxKey;
    };
    std::size_t pageOffset(std::uint32_t page) const;
    std::uint32_t newPage();
    void closeLeaf();
    void writeHeader(std::uint32_t page, std::uint8_t type, std::uint16_t cells,
                     std::uint32_t contentStart, std::uint32_t rightChild = 0);
    std::vector<TChild> buildLevel(const std::vector<TChild>& children);
    void writeFirstPage();

    const std::string m_createSql;
    const std::string m_table;
    const std::uint32_t m_pageSize;
    std::string m_image;
    std::vector<TChild> m_leaves;
    std::uint32_t m_leaf = 0;  // the leaf being filled (0: none)
    std::uint32_t m_leafCells = 0;
    std::uint32_t m_contentStart = 0;  // where the leaf's cells begin
    std::int64_t m_lastKey = 0;
    std::size_t m_rows = 0;
    bool m_finished = false;
};

// Appends rows, in ascending key order, to a table of a live database file by writing the
// table's pages itself: leaves are filled left to right and added at the end of the file, and
// the few pages above them (the last pages of each level and the root) are written again as
// they grow, with no statement, page split or journal per row. Other connections read the file
// meanwhile. A commit first writes the pages new to the file holding only the lock that keeps
// other writers out (readers do not read pages the file header does not count yet), then, with
// the readers kept out for a moment, the pages the table used already and the header, whose
// change counter moves on: that tells every connection that the pages it holds are old, so each
// reader sees the rows of the commits before its read.
//
// The table must be empty when the appender starts, and nothing else may write the file while
// it appends: commit() checks the change counter it left and, when another connection wrote the
// file since, writes nothing and returns false; the caller then goes on with SQLite's own
// insert, which works on whatever the other writer left. A commit that fails while it writes
// the new pages leaves the table as the last commit left it.
class TTableAppender {
  public:
    // An appender for `table` of the connection's main database, or null when the table is not
    // one it can append to: not empty, indexed, not a rowid table, or in a file with auto-vacuum
    // or reserved bytes at the end of each page. The connection is the appender's own: it locks
    // the file through it.
    static std::unique_ptr<TTableAppender> forEmptyTable(TSqliteDb& db, const std::string& table);
    ~TTableAppender();
    TTableAppender(const TTableAppender&) = delete;
    TTableAppender& operator=(const TTableAppender&) = delete;

    // The next row; keys must ascend. A record must fit a page (no overflow pages here).
    void add(std::int64_t key, std::string_view record);
    // Writes the rows added since the last commit in one transaction. False, writing nothing,
    // when another connection wrote the file since the appender started or last committed; the
    // rows added since the last commit are then not in the table, and the appender is done.
    // Throws on a write error.
    bool commit();
    std::size_t rowCount() const { return m_rows; }
    std::size_t maxRecordSize() const;

  private:
    struct TChild {
        std::uint32_t page;
        std::int64_t maxKey;
    };
    // A level above the leaves: its pages in key order (0 for the one page of the top level,
    // which is the root), and how many of them, holding how many children, are full and
    // written as such: they do not change again.
    struct TLevel {
        std::vector<std::uint32_t> pages;
        std::size_t doneNodes = 0;
        std::size_t doneChildren = 0;
    };
    struct TWrite {
        std::uint32_t page;
        const unsigned char* bytes;
    };
    TTableAppender(TSqliteDb& db, std::uint32_t pageSize, std::uint32_t root, std::uint32_t pages,
                   std::uint32_t changeCounter);
    std::uint32_t newPage();
    unsigned char* openLeaf();
    // Completes the open leaf's page as it stands.
    void finishLeaf();
    void closeLeaf();
    // Lays out the levels above the leaves as they stand, into m_interior, and adds the pages
    // that changed to `writes`.
    void layOutLevels(std::vector<TWrite>& writes);
    void writeAt(std::uint64_t offset, const unsigned char* bytes, std::size_t count);
    void readAt(std::uint64_t offset, unsigned char* bytes, std::size_t count);

    TSqliteDb& m_db;
    const std::uint32_t m_pageSize;
    const std::uint32_t m_root;
    const std::uint32_t m_lockPage;  // the page holding the file's lock bytes, never used
    std::uint32_t m_pages;           // pages in the file, the ones not written yet included
    std::uint32_t m_committedPages;  // pages in the file at the last commit
    std::uint32_t m_changeCounter;   // the file's change counter as the last commit left it
    bool m_done = false;

    std::vector<TChild> m_leaves;  // the closed leaves, in key order
    // The leaves not written yet, a page each: the closed ones, then the open one (the last
    // leaf of the table, which the next rows go to).
    std::vector<unsigned char> m_leafPages;
    std::size_t m_leafSlots = 0;
    std::vector<std::uint32_t> m_newLeafPages;  // the closed ones' pages
    std::uint32_t m_leafPage = 0;  // the open leaf's page; 0 while it is the only leaf (the root)
    std::uint32_t m_leafCells = 0;
    std::uint32_t m_contentStart = 0;
    std::int64_t m_lastKey = 0;
    std::size_t m_rows = 0;
    std::size_t m_committedRows = 0;
    std::vector<TLevel> m_levels;
    std::vector<unsigned char> m_interior;  // the pages of the levels laid out by the last commit
};

// SQLite's variable-length integer: writes `value` at `out` (room for 9 bytes), returns the
// number of bytes written.
int putSqliteVarint(unsigned char* out, std::uint64_t value);
int sqliteVarintLength(std::uint64_t value);

// The serial type of an integer in a record and the bytes its value takes.
inline void sqliteIntegerType(std::int64_t v, std::uint32_t& type, int& bytes) {
    const std::uint64_t u = v < 0 ? ~static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    if (v == 0 || v == 1) {
        type = 8 + static_cast<std::uint32_t>(v);
        bytes = 0;
    } else if (u <= 127) {
        type = 1;
        bytes = 1;
    } else if (u <= 32767) {
        type = 2;
        bytes = 2;
    } else if (u <= 8388607) {
        type = 3;
        bytes = 3;
    } else if (u <= 2147483647) {
        type = 4;
        bytes = 4;
    } else if (u <= 0x7FFFFFFFFFFFull) {
        type = 5;
        bytes = 6;
    } else {
        type = 6;
        bytes = 8;
    }
}

inline void TRecordBuilder::addInt(std::int64_t value) {
    std::uint32_t type = 0;
    int bytes = 0;
    sqliteIntegerType(value, type, bytes);
    *headerRoom(1) = static_cast<unsigned char>(type);
    if (bytes == 0) return;
    unsigned char* p = bodyRoom(static_cast<std::size_t>(bytes));
    const auto u = static_cast<std::uint64_t>(value);
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * (bytes - 1 - i)));
}

inline void TRecordBuilder::addText(std::string_view text) {
    const std::uint64_t type = 2 * static_cast<std::uint64_t>(text.size()) + 13;
    if (type <= 0x7F) {
        *headerRoom(1) = static_cast<unsigned char>(type);
    } else {
        unsigned char bytes[9];
        const int n = putSqliteVarint(bytes, type);
        std::memcpy(headerRoom(static_cast<std::size_t>(n)), bytes, static_cast<std::size_t>(n));
    }
    if (!text.empty()) std::memcpy(bodyRoom(text.size()), text.data(), text.size());
}

}  // namespace corvex
