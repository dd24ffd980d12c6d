#include "common/TableImage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace corvex {

namespace {

// The file header's size on page 1, and the B-tree page headers.
constexpr std::uint32_t kFileHeaderSize = 100;
constexpr std::uint32_t kLeafHeaderSize = 8;
constexpr std::uint32_t kInteriorHeaderSize = 12;
constexpr std::uint8_t kTableLeaf = 0x0D;
constexpr std::uint8_t kTableInterior = 0x05;
// The table's root page: page 1 holds the schema, page 2 the table's root.
constexpr std::uint32_t kRootPage = 2;
// An interior cell: the child's page number and its largest key.
constexpr std::uint32_t kMaxInteriorCell = 4 + 9;

void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void put32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// The serial type of an integer and the bytes its value takes.
void integerType(std::int64_t v, std::uint32_t& type, int& bytes) {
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

}  // namespace

int sqliteVarintLength(std::uint64_t v) {
    int n = 1;
    if (v >> 56) return 9;
    while (v >>= 7)
        ++n;
    return n;
}

int putSqliteVarint(unsigned char* out, std::uint64_t v) {
    if (v <= 0x7F) {
        out[0] = static_cast<unsigned char>(v);
        return 1;
    }
    if (v <= 0x3FFF) {
        out[0] = static_cast<unsigned char>(0x80 | (v >> 7));
        out[1] = static_cast<unsigned char>(v & 0x7F);
        return 2;
    }
    if (v >> 56) {
        // Nine bytes: the last one carries eight bits.
        out[8] = static_cast<unsigned char>(v);
        v >>= 8;
        for (int i = 7; i >= 0; --i) {
            out[i] = static_cast<unsigned char>((v & 0x7F) | 0x80);
            v >>= 7;
        }
        return 9;
    }
    unsigned char buf[9];
    int n = 0;
    do {
        buf[n++] = static_cast<unsigned char>((v & 0x7F) | 0x80);
        v >>= 7;
    } while (v != 0);
    buf[0] &= 0x7F;
    for (int i = 0; i < n; ++i)
        out[i] = buf[n - 1 - i];
    return n;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Room for n more bytes at the end of the filled part of a buffer kept between records.
unsigned char* room(std::vector<unsigned char>& buffer, std::size_t& length, std::size_t n) {
    if (length + n > buffer.size())
        buffer.resize(std::max<std::size_t>(2 * buffer.size(), length + n + 256));
    unsigned char* at = buffer.data() + length;
    length += n;
    return at;
}

}  // namespace

unsigned char* TRecordBuilder::headerRoom(std::size_t n) {
    return room(m_header, m_headerLength, n);
}

unsigned char* TRecordBuilder::bodyRoom(std::size_t n) {
    return room(m_body, m_bodyLength, n);
}

void TRecordBuilder::addNull() {
    *headerRoom(1) = 0;
}

void TRecordBuilder::addInt(std::int64_t value) {
    std::uint32_t type = 0;
    int bytes = 0;
    integerType(value, type, bytes);
    *headerRoom(1) = static_cast<unsigned char>(type);
    if (bytes == 0) return;
    unsigned char* p = bodyRoom(static_cast<std::size_t>(bytes));
    const auto u = static_cast<std::uint64_t>(value);
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * (bytes - 1 - i)));
}

void TRecordBuilder::addReal(double value) {
    if (std::isnan(value)) {
        addNull();
        return;
    }
    // A REAL column keeps a value that is an integer as that integer (read back as a real),
    // unless the integer would take eight bytes: then the real itself is as short.
    constexpr double kSixBytes = 140737488355328.0;  // 2^47
    if (value >= -kSixBytes && value < kSixBytes) {
        const auto i = static_cast<std::int64_t>(value);
        if (static_cast<double>(i) == value) {
            addInt(i);
            return;
        }
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    *headerRoom(1) = 7;
    unsigned char* p = bodyRoom(8);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(bits >> (8 * (7 - i)));
}

void TRecordBuilder::addText(std::string_view text) {
    unsigned char type[9];
    const int n = putSqliteVarint(type, 2 * static_cast<std::uint64_t>(text.size()) + 13);
    std::memcpy(headerRoom(static_cast<std::size_t>(n)), type, static_cast<std::size_t>(n));
    if (!text.empty()) std::memcpy(bodyRoom(text.size()), text.data(), text.size());
}

void TRecordBuilder::finishTo(std::string& out) {
    // The header's length counts its own varint.
    std::uint64_t headerSize = m_headerLength;
    if (headerSize <= 126) {
        headerSize += 1;
    } else {
        const int n = sqliteVarintLength(headerSize);
        headerSize += static_cast<std::uint64_t>(n);
        if (n < sqliteVarintLength(headerSize)) ++headerSize;
    }
    unsigned char size[9];
    const auto sizeLength = static_cast<std::size_t>(putSqliteVarint(size, headerSize));
    const std::size_t at = out.size();
    out.resize(at + sizeLength + m_headerLength + m_bodyLength);
    auto* p = reinterpret_cast<unsigned char*>(out.data() + at);
    std::memcpy(p, size, sizeLength);
    if (m_headerLength > 0) std::memcpy(p + sizeLength, m_header.data(), m_headerLength);
    if (m_bodyLength > 0) std::memcpy(p + sizeLength + m_headerLength, m_body.data(), m_bodyLength);
    m_headerLength = 0;
    m_bodyLength = 0;
}

// ---------------------------------------------------------------------------------------------

TTableImage::TTableImage(std::string createSql, std::string table, int pageSize)
    : m_createSql(std::move(createSql)),
      m_table(std::move(table)),
      m_pageSize(static_cast<std::uint32_t>(pageSize)) {
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        throw std::invalid_argument("TTableImage: page size " + std::to_string(pageSize));
    clear();
}

std::size_t TTableImage::maxRecordSize() const {
    // The most a table leaf keeps on its page; the cell adds two varints (at most 18 bytes).
    return m_pageSize - 35 - 18;
}

std::size_t TTableImage::pageOffset(std::uint32_t page) const {
    return static_cast<std::size_t>(page - 1) * m_pageSize;
}

std::uint32_t TTableImage::newPage() {
    m_image.append(m_pageSize, '\0');
    return static_cast<std::uint32_t>(m_image.size() / m_pageSize);
}

void TTableImage::clear() {
    m_image.assign(static_cast<std::size_t>(kRootPage) * m_pageSize, '\0');
    m_leaves.clear();
    m_leaf = 0;
    m_leafCells = 0;
    m_rows = 0;
    m_finished = false;
}

void TTableImage::writeHeader(std::uint32_t page, std::uint8_t type, std::uint16_t cells,
                              std::uint32_t contentStart, std::uint32_t rightChild) {
    auto* p = reinterpret_cast<unsigned char*>(m_image.data() + pageOffset(page));
    if (page == 1) p += kFileHeaderSize;
    p[0] = type;
    put16(p + 1, 0);  // no free blocks
    put16(p + 3, cells);
    put16(p + 5, contentStart == 65536 ? 0 : contentStart);
    p[7] = 0;  // no fragments
    if (type == kTableInterior) put32(p + 8, rightChild);
}

void TTableImage::closeLeaf() {
    if (m_leaf == 0) return;
    writeHeader(m_leaf, kTableLeaf, static_cast<std::uint16_t>(m_leafCells), m_contentStart);
    m_leaves.push_back({m_leaf, m_lastKey});
    m_leaf = 0;
}

void TTableImage::add(std::int64_t key, std::string_view record) {
    if (m_finished) throw std::logic_error("TTableImage: add after finish");
    if (m_rows > 0 && key <= m_lastKey) throw std::logic_error("TTableImage: keys must ascend");
    if (record.size() > maxRecordSize())
        throw std::length_error("TTableImage: a record of " + std::to_string(record.size()) +
                                " bytes does not fit a page");
    const auto cellSize = static_cast<std::uint32_t>(
        sqliteVarintLength(record.size()) + sqliteVarintLength(static_cast<std::uint64_t>(key)) +
        record.size());
    if (m_leaf != 0 && m_contentStart < kLeafHeaderSize + 2 * (m_leafCells + 1) + cellSize)
        closeLeaf();
    if (m_leaf == 0) {
        m_leaf = newPage();
        m_leafCells = 0;
        m_contentStart = m_pageSize;
    }
    m_contentStart -= cellSize;
    auto* page = reinterpret_cast<unsigned char*>(m_image.data() + pageOffset(m_leaf));
    unsigned char* cell = page + m_contentStart;
    cell += putSqliteVarint(cell, record.size());
    cell += putSqliteVarint(cell, static_cast<std::uint64_t>(key));
    std::memcpy(cell, record.data(), record.size());
    put16(page + kLeafHeaderSize + 2 * m_leafCells, m_contentStart);
    ++m_leafCells;
    m_lastKey = key;
    ++m_rows;
}

std::vector<TTableImage::TChild> TTableImage::buildLevel(const std::vector<TChild>& children) {
    // Every page but the last of each level holds as many children as fit (the last child of a
    // page is its right-most pointer, not a cell); the children are spread evenly so that no
    // page is left with a single child.
    const std::size_t perPage = (m_pageSize - kInteriorHeaderSize) / (kMaxInteriorCell + 2) + 1;
    const std::size_t pages = (children.size() + perPage - 1) / perPage;
    std::vector<TChild> level;
    std::size_t next = 0;
    for (std::size_t k = 0; k < pages; ++k) {
        const std::size_t count = (children.size() - next) / (pages - k);
        const std::uint32_t pageNo = newPage();
        auto* page = reinterpret_cast<unsigned char*>(m_image.data() + pageOffset(pageNo));
        std::uint32_t contentStart = m_pageSize;
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const TChild& c = children[next + i];
            unsigned char cell[kMaxInteriorCell];
            put32(cell, c.page);
            const auto size = 4 + static_cast<std::uint32_t>(putSqliteVarint(
                                      cell + 4, static_cast<std::uint64_t>(c.maxKey)));
            contentStart -= size;
            std::memcpy(page + contentStart, cell, size);
            put16(page + kInteriorHeaderSize + 2 * i, contentStart);
        }
        const TChild& last = children[next + count - 1];
        writeHeader(pageNo, kTableInterior, static_cast<std::uint16_t>(count - 1), contentStart,
                    last.page);
        level.push_back({pageNo, last.maxKey});
        next += count;
    }
    return level;
}

void TTableImage::writeFirstPage() {
    TRecordBuilder schema;
    schema.addText("table");
    schema.addText(m_table);
    schema.addText(m_table);
    schema.addInt(kRootPage);
    schema.addText(m_createSql);
    std::string record;
    schema.finishTo(record);
    const auto cellSize =
        static_cast<std::uint32_t>(sqliteVarintLength(record.size()) + 1 + record.size());
    if (record.size() + 120 > maxRecordSize())
        throw std::length_error("TTableImage: the table's schema does not fit a page");
    auto* p = reinterpret_cast<unsigned char*>(m_image.data());
    const std::uint32_t contentStart = m_pageSize - cellSize;
    unsigned char* cell = p + contentStart;
    cell += putSqliteVarint(cell, record.size());
    cell += putSqliteVarint(cell, 1);
    std::memcpy(cell, record.data(), record.size());
    put16(p + kFileHeaderSize + kLeafHeaderSize, contentStart);
    writeHeader(1, kTableLeaf, 1, contentStart);

    const auto pages = static_cast<std::uint32_t>(m_image.size() / m_pageSize);
    std::memcpy(p, "SQLite format 3", 16);
    put16(p + 16, m_pageSize == 65536 ? 1 : m_pageSize);
    p[18] = 1;  // rollback journal, for writing and reading
    p[19] = 1;
    p[20] = 0;   // no reserved bytes
    p[21] = 64;  // payload fractions, fixed by the format
    p[22] = 32;
    p[23] = 32;
    put32(p + 24, 1);      // change counter
    put32(p + 28, pages);  // size in pages, valid for change counter 1
    put32(p + 40, 1);      // schema cookie
    put32(p + 44, 4);      // schema format
    put32(p + 56, 1);      // UTF-8
    put32(p + 92, 1);
    put32(p + 96, static_cast<std::uint32_t>(sqlite3_libversion_number()));
}

std::string& TTableImage::finish() {
    if (m_finished) return m_image;
    closeLeaf();
    if (m_leaves.empty()) {
        writeHeader(kRootPage, kTableLeaf, 0, m_pageSize);
    } else {
        std::vector<TChild> level = m_leaves;
        while (level.size() > 1)
            level = buildLevel(level);
        // The top page, the last one made, moves to the root's place.
        const std::uint32_t top = level.front().page;
        std::memcpy(m_image.data() + pageOffset(kRootPage), m_image.data() + pageOffset(top),
                    m_pageSize);
        m_image.resize(m_image.size() - m_pageSize);
    }
    writeFirstPage();
    m_finished = true;
    return m_image;
}

}  // namespace corvex
