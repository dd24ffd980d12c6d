#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// Rows in SQLite's record format, the bytes a row of a table is stored as, made the way
// SQLite's own insert stores values into columns of these affinities: an integer in its
// smallest form (0 and 1 in none at all), a real that holds an integer as that integer, a NaN
// as null, a text as its bytes. A record made here and the same values inserted by SQLite are
// the same bytes.
class TRecordBuilder {
  public:
    void addNull();
    void addInt(std::int64_t value);
    // A value of a column with REAL affinity.
    void addReal(double value);
    void addText(std::string_view text);
    // Appends the record of the values added so far to `out` and starts the next one.
    void finishTo(std::string& out);

  private:
    unsigned char* headerRoom(std::size_t n);
    unsigned char* bodyRoom(std::size_t n);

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

// SQLite's variable-length integer: writes `value` at `out` (room for 9 bytes), returns the
// number of bytes written.
int putSqliteVarint(unsigned char* out, std::uint64_t value);
int sqliteVarintLength(std::uint64_t value);

}  // namespace corvex
