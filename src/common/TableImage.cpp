#include "common/TableImage.h"

#include <sqlite3.h>

#include "common/Sqlite.h"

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

// A B-tree page's header: its type, no free blocks, its cells, where their content begins
// (65536 written as 0), no fragments, and an interior page's right-most child.
void putPageHeader(unsigned char* p, std::uint8_t type, std::uint32_t cells,
                   std::uint32_t contentStart, std::uint32_t rightChild = 0) {
    p[0] = type;
    put16(p + 1, 0);
    put16(p + 3, cells);
    put16(p + 5, contentStart == 65536 ? 0 : contentStart);
    p[7] = 0;
    if (type == kTableInterior) put32(p + 8, rightChild);
}

// Lays out an interior table page over `count` children (at least two) in key order: each
// but the last as a cell of its page and largest key, the last as the right-most child.
template <typename TChildT>
void layOutInterior(unsigned char* page, std::uint32_t pageSize, const TChildT* children,
                    std::size_t count) {
    std::uint32_t contentStart = pageSize;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        unsigned char cell[kMaxInteriorCell];
        put32(cell, children[i].page);
        const auto size = 4 + static_cast<std::uint32_t>(putSqliteVarint(
                                  cell + 4, static_cast<std::uint64_t>(children[i].maxKey)));
        contentStart -= size;
        std::memcpy(page + contentStart, cell, size);
        put16(page + kInteriorHeaderSize + 2 * i, contentStart);
    }
    putPageHeader(page, kTableInterior, static_cast<std::uint32_t>(count - 1), contentStart,
                  children[count - 1].page);
    // The free space between the cell pointers and the cells, which the page may hold from
    // before.
    const std::size_t pointersEnd = kInteriorHeaderSize + 2 * (count - 1);
    std::memset(page + pointersEnd, 0, contentStart - pointersEnd);
}

// Children an interior page holds: as many cells as fit at their largest, and the right-most
// child.
std::size_t interiorCapacity(std::uint32_t pageSize) {
    return (pageSize - kInteriorHeaderSize) / (kMaxInteriorCell + 2) + 1;
}

// The longest record a table leaf of this page size keeps without overflow pages: the most a
// leaf keeps on its page, less the cell's two varints (at most 18 bytes).
std::size_t maxLeafRecord(std::uint32_t pageSize) {
    return pageSize - 35 - 18;
}

// What a row added to a table built in key order must be: its key above the last one, its
// record no longer than a leaf keeps.
void checkNextRow(const char* who, std::size_t rows, std::int64_t lastKey, std::int64_t key,
                  std::size_t recordSize, std::uint32_t pageSize) {
    if (rows > 0 && key <= lastKey) throw std::logic_error(std::string(who) + ": keys must ascend");
    if (recordSize > maxLeafRecord(pageSize))
        throw std::length_error(std::string(who) + ": a record of " + std::to_string(recordSize) +
                                " bytes does not fit a page");
}

// Puts the cell of a row (the record's size, the key, the record) below the cells of a table
// leaf so far; false, changing nothing, when the page has no room for it.
bool putLeafCell(unsigned char* page, std::uint32_t& contentStart, std::uint32_t& cells,
                 std::int64_t key, std::string_view record) {
    const auto cellSize = static_cast<std::uint32_t>(
        sqliteVarintLength(record.size()) + sqliteVarintLength(static_cast<std::uint64_t>(key)) +
        record.size());
    if (contentStart < kLeafHeaderSize + 2 * (cells + 1) + cellSize) return false;
    contentStart -= cellSize;
    unsigned char* cell = page + contentStart;
    cell += putSqliteVarint(cell, record.size());
    cell += putSqliteVarint(cell, static_cast<std::uint64_t>(key));
    std::memcpy(cell, record.data(), record.size());
    put16(page + kLeafHeaderSize + 2 * cells, contentStart);
    ++cells;
    return true;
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

void TRecordBuilder::grow(std::vector<unsigned char>& buffer, std::size_t needed) {
    buffer.resize(std::max<std::size_t>(2 * buffer.size(), needed + 256));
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
    return maxLeafRecord(m_pageSize);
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
    putPageHeader(p, type, cells, contentStart, rightChild);
}

void TTableImage::closeLeaf() {
    if (m_leaf == 0) return;
    writeHeader(m_leaf, kTableLeaf, static_cast<std::uint16_t>(m_leafCells), m_contentStart);
    m_leaves.push_back({m_leaf, m_lastKey});
    m_leaf = 0;
}

void TTableImage::add(std::int64_t key, std::string_view record) {
    if (m_finished) throw std::logic_error("TTableImage: add after finish");
    checkNextRow("TTableImage", m_rows, m_lastKey, key, record.size(), m_pageSize);
    if (m_leaf != 0) {
        auto* page = reinterpret_cast<unsigned char*>(m_image.data() + pageOffset(m_leaf));
        if (!putLeafCell(page, m_contentStart, m_leafCells, key, record)) closeLeaf();
    }
    if (m_leaf == 0) {
        m_leaf = newPage();
        m_leafCells = 0;
        m_contentStart = m_pageSize;
        auto* page = reinterpret_cast<unsigned char*>(m_image.data() + pageOffset(m_leaf));
        putLeafCell(page, m_contentStart, m_leafCells, key, record);
    }
    m_lastKey = key;
    ++m_rows;
}

std::vector<TTableImage::TChild> TTableImage::buildLevel(const std::vector<TChild>& children) {
    // Every page but the last of each level holds as many children as fit (the last child of a
    // page is its right-most pointer, not a cell); the children are spread evenly so that no
    // page is left with a single child.
    const std::size_t perPage = interiorCapacity(m_pageSize);
    const std::size_t pages = (children.size() + perPage - 1) / perPage;
    std::vector<TChild> level;
    std::size_t next = 0;
    for (std::size_t k = 0; k < pages; ++k) {
        const std::size_t count = (children.size() - next) / (pages - k);
        const std::uint32_t pageNo = newPage();
        layOutInterior(reinterpret_cast<unsigned char*>(m_image.data() + pageOffset(pageNo)),
                       m_pageSize, children.data() + next, count);
        level.push_back({pageNo, children[next + count - 1].maxKey});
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

// ---------------------------------------------------------------------------------------------

namespace {

std::uint32_t get32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// The file header's fields this writes: the change counter, the size in pages, the change
// counter the size is valid for, and the version of the library that wrote the file last.
constexpr std::size_t kChangeCounterAt = 24;
constexpr std::size_t kPageCountAt = 28;
constexpr std::size_t kValidForAt = 92;
constexpr std::size_t kVersionAt = 96;
// SQLite locks a file by bytes beginning at 1 GB; the page holding them is never used.
constexpr std::uint64_t kLockByteOffset = 0x40000000;

// An error of the file itself, met outside a statement: SQLite's words for the code.
[[noreturn]] void fileError(const TSqliteDb& db, int rc, const char* what) {
    const std::string reason = sqlite3_errstr(rc);
    throw ESqlite(db.file().filename().string() + ": " + reason + " (" + what + ")", rc, reason);
}

sqlite3_file* mainFile(TSqliteDb& db) {
    sqlite3_file* file = nullptr;
    const int rc = sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file);
    if (rc != SQLITE_OK || file == nullptr || file->pMethods == nullptr)
        throw ESqlite(db.file().string() + ": the file is not open",
                      rc == SQLITE_OK ? SQLITE_ERROR : rc);
    return file;
}

}  // namespace

std::unique_ptr<TTableAppender> TTableAppender::forEmptyTable(TSqliteDb& db,
                                                              const std::string& table) {
    // The table alone under its name (no index or trigger on it), in a file without auto-vacuum
    // (whose pointer map pages this does not keep).
    std::int64_t root = 0;
    {
        TSqliteStmt objects =
            db.prepare("SELECT type, rootpage FROM main.sqlite_schema WHERE tbl_name = ?");
        objects.bind(1, std::string_view(table));
        int count = 0;
        while (objects.step()) {
            ++count;
            if (objects.columnText(0) == "table") root = objects.columnInt(1);
        }
        if (count != 1 || root < 2 || root > 0x7FFFFFFF) return nullptr;
        if (db.queryInt("PRAGMA main.auto_vacuum") != 0) return nullptr;
    }
    // Read under the lock, as any commit reads: the header and the table's root, an empty
    // table leaf.
    TSqliteTransaction lock(db, TSqliteTransaction::TKind::Exclusive);
    sqlite3_file* file = mainFile(db);
    unsigned char header[100];
    int rc = file->pMethods->xRead(file, header, sizeof header, 0);
    if (rc != SQLITE_OK) fileError(db, rc, "read");
    std::uint32_t pageSize = (std::uint32_t{header[16]} << 8) | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (header[20] != 0 || pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return nullptr;
    const std::uint32_t counter = get32(header + kChangeCounterAt);
    sqlite3_int64 fileSize = 0;
    rc = file->pMethods->xFileSize(file, &fileSize);
    if (rc != SQLITE_OK) fileError(db, rc, "size");
    std::uint32_t pages =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(fileSize) / pageSize);
    if (get32(header + kValidForAt) == counter && get32(header + kPageCountAt) != 0)
        pages = get32(header + kPageCountAt);
    if (static_cast<std::uint64_t>(root) > pages) return nullptr;
    std::vector<unsigned char> rootPage(pageSize);
    rc = file->pMethods->xRead(file, rootPage.data(), static_cast<int>(pageSize),
                               (root - 1) * static_cast<sqlite3_int64>(pageSize));
    if (rc != SQLITE_OK) fileError(db, rc, "read");
    if (rootPage[0] != kTableLeaf || rootPage[3] != 0 || rootPage[4] != 0) return nullptr;
    lock.commit();
    return std::unique_ptr<TTableAppender>(
        new TTableAppender(db, pageSize, static_cast<std::uint32_t>(root), pages, counter));
}

TTableAppender::TTableAppender(TSqliteDb& db, std::uint32_t pageSize, std::uint32_t root,
                               std::uint32_t pages, std::uint32_t changeCounter)
    : m_db(db),
      m_pageSize(pageSize),
      m_root(root),
      m_lockPage(static_cast<std::uint32_t>(kLockByteOffset / pageSize + 1)),
      m_pages(pages),
      m_committedPages(pages),
      m_changeCounter(changeCounter) {}

TTableAppender::~TTableAppender() = default;

std::size_t TTableAppender::maxRecordSize() const {
    return maxLeafRecord(m_pageSize);
}

std::uint32_t TTableAppender::newPage() {
    if (++m_pages == m_lockPage) ++m_pages;
    return m_pages;
}

unsigned char* TTableAppender::openLeaf() {
    return m_leafPages.data() + (m_leafSlots - 1) * std::size_t{m_pageSize};
}

void TTableAppender::finishLeaf() {
    unsigned char* page = openLeaf();
    putPageHeader(page, kTableLeaf, m_leafCells, m_contentStart);
    // The free space between the cell pointers and the cells, which the slot may hold from an
    // earlier leaf.
    const std::size_t pointersEnd = kLeafHeaderSize + 2 * std::size_t{m_leafCells};
    std::memset(page + pointersEnd, 0, m_contentStart - pointersEnd);
}

void TTableAppender::closeLeaf() {
    finishLeaf();
    // The first leaf was the root until now: the root becomes the page above the leaves.
    if (m_leafPage == 0) m_leafPage = newPage();
    m_newLeafPages.push_back(m_leafPage);
    m_leaves.push_back({m_leafPage, m_lastKey});
    m_leafCells = 0;
}

void TTableAppender::add(std::int64_t key, std::string_view record) {
    if (m_done) throw std::logic_error("TTableAppender: add after a failed commit");
    checkNextRow("TTableAppender", m_rows, m_lastKey, key, record.size(), m_pageSize);
    if (m_leafCells > 0 && !putLeafCell(openLeaf(), m_contentStart, m_leafCells, key, record))
        closeLeaf();
    if (m_leafCells == 0) {
        // The next slot; slots are kept from commit to commit, so a leaf costs no clearing of
        // its page.
        ++m_leafSlots;
        if (m_leafPages.size() < m_leafSlots * std::size_t{m_pageSize})
            m_leafPages.resize(m_leafSlots * std::size_t{m_pageSize});
        m_leafPage = m_leaves.empty() ? 0 : newPage();
        m_contentStart = m_pageSize;
        putLeafCell(openLeaf(), m_contentStart, m_leafCells, key, record);
    }
    m_lastKey = key;
    ++m_rows;
}

void TTableAppender::layOutLevels(std::vector<TWrite>& writes) {
    const std::size_t capacity = interiorCapacity(m_pageSize);
    std::vector<TChild> children = m_leaves;
    children.push_back({m_leafPage, m_lastKey});
    // How many pages the levels lay out (every page of a level but the ones done), so that
    // m_interior does not move while they are written into it.
    std::size_t total = 0;
    std::size_t l = 0;
    for (std::size_t n = children.size(); n > 1; n = (n + capacity - 1) / capacity, ++l)
        total += (n + capacity - 1) / capacity - (l < m_levels.size() ? m_levels[l].doneNodes : 0);
    if (m_interior.size() < total * m_pageSize) m_interior.resize(total * m_pageSize);
    std::size_t used = 0;
    for (std::size_t l = 0; children.size() > 1; ++l) {
        if (m_levels.size() <= l) m_levels.emplace_back();
        TLevel& level = m_levels[l];
        // The pages already full keep their children; the rest are grouped as full as they
        // go, but the last two share so that no page is left with a single child (an interior
        // page needs a cell).
        const std::size_t rest = children.size() - level.doneChildren;
        std::size_t count = (rest + capacity - 1) / capacity;
        const std::size_t nodes = level.doneNodes + count;
        const bool top = nodes == 1;
        if (level.pages.size() < nodes) level.pages.resize(nodes, 0);
        std::vector<TChild> parents;
        parents.reserve(nodes);
        std::size_t first = 0;
        for (std::size_t j = 0; j < level.doneNodes; ++j) {
            first += capacity;
            parents.push_back({level.pages[j], children[first - 1].maxKey});
        }
        for (std::size_t j = level.doneNodes; j < nodes; ++j) {
            std::size_t take = std::min(capacity, children.size() - first);
            const std::size_t left = children.size() - first - take;
            if (left == 1) --take;  // the next and last page gets two
            if (!top && level.pages[j] == 0) level.pages[j] = newPage();
            auto* page = reinterpret_cast<unsigned char*>(m_interior.data() + used);
            used += m_pageSize;
            layOutInterior(page, m_pageSize, children.data() + first, take);
            writes.push_back({top ? m_root : level.pages[j], page});
            first += take;
            parents.push_back({level.pages[j], children[first - 1].maxKey});
            // Full, and followed by a page of at least two children: it does not change again.
            if (!top && take == capacity && j == level.doneNodes && first < children.size()) {
                ++level.doneNodes;
                level.doneChildren += capacity;
            }
        }
        children = std::move(parents);
    }
}

void TTableAppender::writeAt(std::uint64_t offset, const unsigned char* bytes, std::size_t count) {
    sqlite3_file* file = mainFile(m_db);
    const int rc = file->pMethods->xWrite(file, bytes, static_cast<int>(count),
                                          static_cast<sqlite3_int64>(offset));
    if (rc != SQLITE_OK) fileError(m_db, rc, "write");
}

void TTableAppender::readAt(std::uint64_t offset, unsigned char* bytes, std::size_t count) {
    sqlite3_file* file = mainFile(m_db);
    const int rc = file->pMethods->xRead(file, bytes, static_cast<int>(count),
                                         static_cast<sqlite3_int64>(offset));
    if (rc != SQLITE_OK) fileError(m_db, rc, "read");
}

bool TTableAppender::commit() {
    if (m_done) throw std::logic_error("TTableAppender: commit after a failed commit");
    if (m_rows == m_committedRows) return true;
    std::vector<TWrite> writes;
    for (std::size_t i = 0; i < m_newLeafPages.size(); ++i)
        writes.push_back({m_newLeafPages[i], m_leafPages.data() + i * m_pageSize});
    finishLeaf();
    if (m_leaves.empty()) {
        writes.push_back({m_root, openLeaf()});
    } else {
        writes.push_back({m_leafPage, openLeaf()});
        layOutLevels(writes);
    }

    unsigned char header[100];
    const auto unchanged = [&] {
        readAt(0, header, sizeof header);
        // When another connection wrote the file, what this holds of its pages may be old.
        m_done = get32(header + kChangeCounterAt) != m_changeCounter;
        return !m_done;
    };
    const auto write = [&](bool newPages) {
        for (const TWrite& w : writes)
            if ((w.page > m_committedPages) == newPages)
                writeAt(static_cast<std::uint64_t>(w.page - 1) * m_pageSize, w.bytes, m_pageSize);
    };
    {
        // Pages new to the file first: no reader reads them before the header counts them, so
        // only the other writers are kept out while they are written. A commit that fails here
        // leaves the table as it was.
        TSqliteTransaction reserve(m_db, TSqliteTransaction::TKind::Immediate);
        if (!unchanged()) return false;
        write(true);
        reserve.commit();
    }
    // Then, with the readers kept out for a moment, the pages the table uses already and the
    // header that counts the new ones.
    TSqliteTransaction lock(m_db, TSqliteTransaction::TKind::Exclusive);
    if (!unchanged()) return false;
    write(false);
    const std::uint32_t counter = m_changeCounter + 1;
    put32(header + kChangeCounterAt, counter);
    put32(header + kPageCountAt, m_pages);
    put32(header + kValidForAt, counter);
    put32(header + kVersionAt, static_cast<std::uint32_t>(sqlite3_libversion_number()));
    writeAt(0, header, sizeof header);
    lock.commit();

    m_changeCounter = counter;
    m_committedPages = m_pages;
    m_committedRows = m_rows;
    // The open leaf goes on in the first slot.
    if (m_leafSlots > 1) std::memmove(m_leafPages.data(), openLeaf(), m_pageSize);
    m_leafSlots = 1;
    m_newLeafPages.clear();
    return true;
}

}  // namespace corvex
