/*
 * Checks three things: TRecordBuilder writes SQLite records byte for byte, TTableImage builds a
 * whole table as database pages that SQLite opens and copies from, and TTableAppender adds rows
 * straight into an empty table of a live database. Each appender commit must leave a sound file
 * that other connections read. SQLite is the reference throughout: rows go in through prepared
 * INSERTs. Results are compared by raw leaf-page records, by integrity_check, and by typeof and
 * quote of every column. The helpers read records out of a file, build the record for a TRow,
 * insert TRows through SQLite and read values back.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/Sqlite.h"
#include "common/TableImage.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

using TValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// Decodes an SQLite varint, big-endian. Each of the first eight bytes gives seven bits, and a
// clear high bit ends the value. A ninth byte, if reached, gives all eight of its bits. For
// example 81 00 gives (1 << 7) | 0 = 128 and moves p on by two, so fields can be read one after
// another.
std::uint64_t readVarint(const unsigned char*& p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 7) | (p[i] & 0x7F);
        if ((p[i] & 0x80) == 0) {
            p += i + 1;
            return v;
        }
    }
    v = (v << 8) | p[8];
    p += 9;
    return v;
}

// The records of the cells of a single-leaf table at `page`, read from the file's bytes.
std::vector<std::string> leafRecords(const std::filesystem::path& file, int pageSize, int page) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto* p =
        reinterpret_cast<const unsigned char*>(bytes.data()) + std::size_t(page - 1) * pageSize;
    EXPECT_EQ(p[0], 0x0D) << "not a table leaf";
    // Header bytes 3 and 4 hold the cell count, big-endian. The cell pointers start at byte 8 of a
    // leaf header, two bytes each, and each is an offset from the page start.
    const int cells = p[3] << 8 | p[4];
    std::vector<std::string> out;
    for (int i = 0; i < cells; ++i) {
        const unsigned char* cell = p + (p[8 + 2 * i] << 8 | p[9 + 2 * i]);
        // A table-leaf cell holds the payload size, then the rowid, then the payload. Reading the
        // payload as one run needs it to fit on the page without overflow, which the 65536-byte
        // pages used here allow.
        const std::uint64_t size = readVarint(cell);
        readVarint(cell);  // the key
        out.emplace_back(reinterpret_cast<const char*>(cell), size);
    }
    return out;
}

// A double is taken only where the caller says the column takes reals. recordOf passes true only
// for r.
void addValue(TRecordBuilder& b, const TValue& v, bool real) {
    if (std::holds_alternative<std::monostate>(v)) b.addNull();
    if (auto* i = std::get_if<std::int64_t>(&v)) b.addInt(*i);
    if (auto* d = std::get_if<double>(&v)) {
        ASSERT_TRUE(real);
        b.addReal(*d);
    }
    if (auto* s = std::get_if<std::string>(&v)) b.addText(*s);
}

// Binds each alternative with its own SQLite type, so SQLite applies column affinity to the same
// values that recordOf encodes.
void bindValue(TSqliteStmt& s, int index, const TValue& v) {
    if (std::holds_alternative<std::monostate>(v)) s.bindNull(index);
    if (auto* i = std::get_if<std::int64_t>(&v)) s.bind(index, *i);
    if (auto* d = std::get_if<double>(&v)) s.bind(index, *d);
    if (auto* t = std::get_if<std::string>(&v)) s.bind(index, std::string_view(*t));
}

// The declared types give SQLite affinities: INTEGER for i, REAL for FLOAT, TEXT for VARCHAR and
// NUMERIC for BOOLEAN. id, as INTEGER PRIMARY KEY, is the rowid.
constexpr const char* kSchema =
    "CREATE TABLE t (id INTEGER PRIMARY KEY NOT NULL, i INTEGER, r FLOAT, s VARCHAR(20), "
    "n BOOLEAN)";

// A row of the test table: the key, then i, r, s, n.
struct TRow {
    std::int64_t key;
    TValue i, r, s, n;
};

// The rows inserted by SQLite itself, value by value.
void insertRows(TSqliteDb& db, const std::string& table, const std::vector<TRow>& rows) {
    // All rows go in one transaction, through one statement prepared once and bound again for each
    // row.
    TSqliteTransaction tx(db);
    auto insert = db.prepare("INSERT INTO " + table + " VALUES (?, ?, ?, ?, ?)");
    for (const TRow& r : rows) {
        insert.bind(1, r.key);
        bindValue(insert, 2, r.i);
        bindValue(insert, 3, r.r);
        bindValue(insert, 4, r.s);
        bindValue(insert, 5, r.n);
        insert.run();
    }
    tx.commit();
}

std::string recordOf(const TRow& row) {
    TRecordBuilder b;
    b.addNull();  // the key lives outside the record
    addValue(b, row.i, false);
    addValue(b, row.r, true);
    addValue(b, row.s, false);
    addValue(b, row.n, false);
    std::string out;
    b.finishTo(out);
    return out;
}

// What SQLite reads back of a row, every value quoted with its type.
std::string readBack(TSqliteDb& db, const std::string& table, std::int64_t key) {
    // typeof and quote together show both the storage class and the value, so 3 and 3.0 read
    // differently. A key with no row yields "missing".
    auto s = db.prepare(
        "SELECT typeof(i) || quote(i) || typeof(r) || quote(r) || typeof(s) || "
        "quote(s) || typeof(n) || quote(n) FROM " +
        table + " WHERE id = ?");
    s.bind(1, key);
    return s.step() ? s.columnText(0) : "missing";
}

// The integers sit on each side of the limits where SQLite's integer body grows through 1, 2, 3,
// 4, 6 and 8 bytes. The reals include values at and near 2^47. A text of n bytes has serial type
// 2n+13: 57 gives 127, the largest one-byte varint, and 58 gives 129, which takes two bytes.
std::vector<TRow> valueRows() {
    const std::vector<std::int64_t> ints = {0,
                                            1,
                                            -1,
                                            2,
                                            127,
                                            -128,
                                            128,
                                            -129,
                                            32767,
                                            -32768,
                                            32768,
                                            -32769,
                                            8388607,
                                            -8388608,
                                            8388608,
                                            2147483647,
                                            -2147483648LL,
                                            2147483648LL,
                                            0x7FFFFFFFFFFFLL,
                                            -0x800000000000LL,
                                            0x800000000000LL,
                                            std::numeric_limits<std::int64_t>::max(),
                                            std::numeric_limits<std::int64_t>::min()};
    const std::vector<double> reals = {0.0,
                                       -0.0,
                                       0.5,
                                       -2.25,
                                       3.0,
                                       -7.0,
                                       1e300,
                                       1e19,
                                       -9.2e18,
                                       4.5e15,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::nan(""),
                                       9223372036854775807.0,
                                       123456789.125,
                                       140737488355328.0,
                                       -140737488355328.0,
                                       140737488355327.0};
    const std::vector<std::string> texts = {
        "", "a", std::string(57, 'x'), std::string(58, 'y'), std::string(300, 'z'), "caf\xE9"};
    std::vector<TRow> rows;
    // The lists have 23, 18 and 6 entries. Taking each index modulo its own size over 23 rows uses
    // every value at least once, with changing partners.
    const std::size_t n = std::max({ints.size(), reals.size(), texts.size()});
    for (std::size_t k = 0; k < n; ++k) {
        TRow r{static_cast<std::int64_t>(k + 1), ints[k % ints.size()], reals[k % reals.size()],
               texts[k % texts.size()], std::int64_t(k % 2)};
        // Every fifth row has a null s and every seventh a null i, so the nulls fall in different
        // rows and columns. n alternates between 0 and 1.
        if (k % 5 == 4) r.s = std::monostate{};
        if (k % 7 == 6) r.i = std::monostate{};
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

// Each record made here is byte for byte the record SQLite stores for the same values: every
// integer size and its limits, reals that hold integers (stored as integers), -0, infinities,
// NaN (null), texts whose serial type takes one byte or two, and nulls.
TEST(TableImage, RecordsAreTheBytesSqliteStores) {
    test::TTempDir dir;
    const auto file = dir / "sqlite.db";
    const std::vector<TRow> rows = valueRows();
    {
        TSqliteDb db(file, TSqliteDb::TOpen::Create);
        // With 64 KiB pages all 23 rows fit on one leaf. That leaf is page 2, the root of the
        // first table made in a fresh file, and it holds the rows in key order.
        db.exec("PRAGMA page_size=65536");
        db.exec(kSchema);
        insertRows(db, "t", rows);
    }
    const std::vector<std::string> stored = leafRecords(file, 65536, 2);
    ASSERT_EQ(stored.size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(recordOf(rows[k]), stored[k]) << "row " << k;

    // A header longer than 126 bytes takes a varint of two bytes for its own length.
    std::string wide = "CREATE TABLE w (id INTEGER PRIMARY KEY";
    for (int c = 0; c < 70; ++c)
        wide += ", c" + std::to_string(c) + " TEXT";
    wide += ")";
    const auto wideFile = dir / "wide.db";
    {
        TSqliteDb db(wideFile, TSqliteDb::TOpen::Create);
        db.exec("PRAGMA page_size=65536");
        db.exec(wide);
        std::string sql = "INSERT INTO w VALUES (7";
        // The 70 texts of 60 to 129 bytes have serial types 133 to 271, two varint bytes each.
        // With the null's one byte the header reaches 141 bytes plus its own length.
        for (int c = 0; c < 70; ++c)
            sql += ", '" + std::string(60 + c, 'a') + "'";
        db.exec(sql + ")");
    }
    TRecordBuilder b;
    b.addNull();
    for (int c = 0; c < 70; ++c)
        b.addText(std::string(60 + c, 'a'));
    std::string record;
    b.finishTo(record);
    EXPECT_EQ(leafRecords(wideFile, 65536, 2), std::vector<std::string>{record});
}

// An image of any size is a sound SQLite database whose table reads back every row, and an
// INSERT ... SELECT * copies it into a table SQLite made: no rows, one leaf, and many rows on
// small pages (three levels of pages), with keys that skip and keys far beyond 32 bits.
TEST(TableImage, ImagesOpenAsSoundTablesAndCopyIntoOne) {
    struct TCase {
        int pageSize;
        int rows;
    };
    // The cases cover no rows, one leaf, and enough rows on 512- and 4096-byte pages to need
    // interior pages.
    for (const TCase c : {TCase{512, 0}, TCase{4096, 1}, TCase{512, 5000}, TCase{65536, 3000},
                          TCase{4096, 20000}}) {
        SCOPED_TRACE("page size " + std::to_string(c.pageSize) + ", rows " +
                     std::to_string(c.rows));
        const std::vector<TRow> values = valueRows();
        std::vector<TRow> rows;
        for (int k = 0; k < c.rows; ++k) {
            TRow r = values[std::size_t(k) % values.size()];
            // The first half of the keys are 1, 4, 7 and so on, and the second half start past
            // 2^40. With 5000 rows, k = 2499 gives 7498 and k = 2500 gives 2^40 + 2500.
            r.key = k < c.rows / 2 ? 3 * std::int64_t(k) + 1 : (std::int64_t(1) << 40) + k;
            // Texts are cut to 100 bytes on 512-byte pages so that each record fits on a page,
            // since TTableImage refuses larger ones.
            if (c.pageSize == 512 && std::holds_alternative<std::string>(r.s))
                r.s = std::get<std::string>(r.s).substr(0, 100);
            rows.push_back(r);
        }
        TTableImage image(kSchema, "t", c.pageSize);
        for (const TRow& r : rows)
            image.add(r.key, recordOf(r));
        // The image bytes are handed to SQLite below, so they must stay alive and unchanged until
        // DETACH at the end of the loop body.
        std::string& bytes = image.finish();
        ASSERT_EQ(bytes.size() % std::size_t(c.pageSize), 0u);

        test::TTempDir dir;
        TSqliteDb db(dir / "main.db", TSqliteDb::TOpen::Create);
        db.exec("PRAGMA page_size=" + std::to_string(c.pageSize));
        db.exec(kSchema);
        // The row with key 0 sits before every image key, which makes the copied count c.rows + 1.
        db.exec("INSERT INTO t VALUES (0, 5, 1.5, 'kept', 1)");  // a row before the copy
        db.exec("ATTACH ':memory:' AS batch");
        ASSERT_EQ(sqlite3_deserialize(db.handle(), "batch",
                                      reinterpret_cast<unsigned char*>(bytes.data()),
                                      sqlite3_int64(bytes.size()), sqlite3_int64(bytes.size()),
                                      SQLITE_DESERIALIZE_READONLY),
                  SQLITE_OK);
        auto check = db.prepare("PRAGMA batch.integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.columnText(0), "ok");
        check = TSqliteStmt();
        EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM batch.t"), c.rows);

        db.exec("INSERT INTO main.t SELECT * FROM batch.t");
        auto mainCheck = db.prepare("PRAGMA main.integrity_check");
        ASSERT_TRUE(mainCheck.step());
        EXPECT_EQ(mainCheck.columnText(0), "ok");
        mainCheck = TSqliteStmt();
        EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM main.t"), c.rows + 1);

        // Every row reads back as SQLite's own insert of the same values reads.
        db.exec(
            "CREATE TEMP TABLE expected (id INTEGER PRIMARY KEY NOT NULL, i INTEGER, "
            "r FLOAT, s VARCHAR(20), n BOOLEAN)");
        insertRows(db, "temp.expected", rows);
        // Large cases sample about 97 rows, e.g. 20000 rows give a step of 206. The COUNT join
        // below still covers every row.
        const std::size_t step = rows.size() > 200 ? rows.size() / 97 : 1;
        for (std::size_t k = 0; k < rows.size(); k += step) {
            const std::string expected = readBack(db, "temp.expected", rows[k].key);
            ASSERT_EQ(readBack(db, "batch.t", rows[k].key), expected) << "key " << rows[k].key;
            ASSERT_EQ(readBack(db, "main.t", rows[k].key), expected) << "key " << rows[k].key;
        }
        // IS treats two nulls as equal, so the count reaches c.rows only when every column of
        // every row matches, nulls included.
        EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM main.t JOIN temp.expected USING (id) WHERE "
                              "main.t.i IS temp.expected.i AND main.t.r IS temp.expected.r AND "
                              "main.t.s IS temp.expected.s AND main.t.n IS temp.expected.n"),
                  c.rows);
        db.exec("DETACH batch");
    }
}

// add needs strictly rising keys: a repeated or smaller key throws logic_error, and a record over
// maxRecordSize throws length_error. Neither failed add changes rowCount. A page size of 1000,
// which is no SQLite page size, is refused.
TEST(TableImage, RefusesKeysOutOfOrderAndRecordsLargerThanAPage) {
    TTableImage image(kSchema, "t", 512);
    image.add(5, recordOf({5, std::int64_t(1), 0.5, std::string("a"), std::int64_t(0)}));
    EXPECT_THROW(image.add(5, "x"), std::logic_error);
    EXPECT_THROW(image.add(4, "x"), std::logic_error);
    EXPECT_THROW(image.add(9, std::string(image.maxRecordSize() + 1, 'x')), std::length_error);
    EXPECT_EQ(image.rowCount(), 1u);
    EXPECT_THROW(TTableImage(kSchema, "t", 1000), std::invalid_argument);
}

namespace {

// Collects every line that integrity_check prints. A sound file gives exactly "ok\n", and any
// other output lists the problems in the failure message.
std::string integrity(TSqliteDb& db) {
    auto check = db.prepare("PRAGMA main.integrity_check");
    std::string out;
    while (check.step())
        out += check.columnText(0) + "\n";
    return out;
}

// Rows of the test table for the appender: keys that skip and pass 2^40, texts short enough
// for small pages.
std::vector<TRow> appendRows(int count, int pageSize) {
    const std::vector<TRow> values = valueRows();
    std::vector<TRow> rows;
    for (int k = 0; k < count; ++k) {
        TRow r = values[std::size_t(k) % values.size()];
        r.key = k < count / 2 ? 3 * std::int64_t(k) + 1 : (std::int64_t(1) << 40) + k;
        if (pageSize == 512 && std::holds_alternative<std::string>(r.s))
            r.s = std::get<std::string>(r.s).substr(0, 100);
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

TEST(TableAppender, EveryCommitLeavesASoundTableThatAReaderSees) {
    struct TCase {
        int pageSize;
        int rows;
        std::vector<int> commits;  // rows per commit, taken in turn
    };
    // 512-byte pages: a leaf holds a few rows and an interior page 34 children, so the root
    // moves from the only leaf to the page above it, and then up two levels more.
    for (const TCase& c :
         {TCase{512, 12000, {1, 2, 3, 40, 333, 1}}, TCase{512, 300, {1}},
          TCase{4096, 20000, {4096}}, TCase{65536, 9000, {7, 2500}}, TCase{1024, 5000, {5000}}}) {
        SCOPED_TRACE("page size " + std::to_string(c.pageSize) + ", rows " +
                     std::to_string(c.rows));
        const std::vector<TRow> rows = appendRows(c.rows, c.pageSize);
        test::TTempDir dir;
        TSqliteDb writer(dir / "main.db", TSqliteDb::TOpen::Create);
        writer.exec("PRAGMA page_size=" + std::to_string(c.pageSize));
        writer.exec("CREATE TABLE other (x)");  // pages before the table's root...
        writer.exec("INSERT INTO other VALUES (zeroblob(3000))");
        writer.exec(kSchema);
        writer.exec("INSERT INTO other VALUES ('after')");  // ...and after it
        // A reader that holds the file's pages in its cache from before.
        TSqliteDb reader(dir / "main.db", TSqliteDb::TOpen::ReadWrite);
        // cell_size_check makes the reader check cell sizes on the pages it reads, so a malformed
        // cell fails the read.
        reader.exec("PRAGMA cell_size_check=ON");
        ASSERT_EQ(reader.queryInt("SELECT COUNT(*) FROM t"), 0);
        reader.exec("ATTACH ':memory:' AS e");
        reader.exec(
            "CREATE TABLE e.expected (id INTEGER PRIMARY KEY NOT NULL, i INTEGER, r FLOAT, "
            "s VARCHAR(20), n BOOLEAN)");
        // The expected rows go in through SQLite's own INSERT, for comparison with what the
        // appender writes.
        insertRows(reader, "e.expected", rows);

        std::unique_ptr<TTableAppender> appender = TTableAppender::forEmptyTable(writer, "t");
        ASSERT_TRUE(appender);
        std::size_t next = 0;
        // The commits list gives batch sizes taken in turn. {1, 2, 3, 40, 333, 1} gives batches of
        // 1, 2, 3, 40, 333, 1, 1, 2 and so on, and the last batch is cut to the rows left.
        for (std::size_t k = 0; next < rows.size(); ++k) {
            const std::size_t take = std::min<std::size_t>(
                std::size_t(c.commits[k % c.commits.size()]), rows.size() - next);
            for (std::size_t i = 0; i < take; ++i, ++next)
                appender->add(rows[next].key, recordOf(rows[next]));
            ASSERT_TRUE(appender->commit());
            // After every commit the reader must find a sound file, all rows so far, and the last
            // key as the maximum.
            ASSERT_EQ(integrity(reader), "ok\n") << "after " << next << " rows";
            ASSERT_EQ(reader.queryInt("SELECT COUNT(*) FROM t"), std::int64_t(next));
            ASSERT_EQ(reader.queryInt("SELECT MAX(id) FROM t"), rows[next - 1].key);
        }
        EXPECT_EQ(appender->rowCount(), rows.size());
        EXPECT_TRUE(appender->commit());  // nothing more to write
        EXPECT_EQ(reader.queryInt("SELECT COUNT(*) FROM t JOIN e.expected USING (id) WHERE "
                                  "t.i IS e.expected.i AND t.r IS e.expected.r AND "
                                  "t.s IS e.expected.s AND t.n IS e.expected.n"),
                  c.rows);
        for (const TRow& r : {rows.front(), rows[rows.size() / 2], rows.back()})
            EXPECT_EQ(readBack(reader, "t", r.key), readBack(reader, "e.expected", r.key));
        EXPECT_EQ(reader.queryInt("SELECT COUNT(*) FROM other"), 2);
        // SQLite goes on with the table as with one of its own.
        appender.reset();
        writer.exec("DELETE FROM t WHERE id % 5 = 0");
        writer.exec("INSERT INTO t SELECT id + (1 << 50), i, r, s, n FROM t WHERE id % 7 = 0");
        writer.exec("UPDATE t SET s = 'changed' WHERE id % 3 = 0");
        EXPECT_EQ(integrity(writer), "ok\n");
        EXPECT_EQ(integrity(reader), "ok\n");
    }
}

TEST(TableAppender, WritesNothingOnceAnotherConnectionWroteTheFile) {
    const std::vector<TRow> rows = appendRows(3000, 4096);
    test::TTempDir dir;
    TSqliteDb writer(dir / "main.db", TSqliteDb::TOpen::Create);
    writer.exec("PRAGMA page_size=4096");
    writer.exec(kSchema);
    TSqliteDb other(dir / "main.db", TSqliteDb::TOpen::ReadWrite);
    std::unique_ptr<TTableAppender> appender = TTableAppender::forEmptyTable(writer, "t");
    ASSERT_TRUE(appender);
    for (std::size_t i = 0; i < 1000; ++i)
        appender->add(rows[i].key, recordOf(rows[i]));
    ASSERT_TRUE(appender->commit());
    // Another writer changes a row of the open leaf and adds rows of its own.
    other.exec("UPDATE t SET s = 'theirs' WHERE id = " + std::to_string(rows[999].key));
    other.exec("INSERT INTO t (id, s) VALUES (" + std::to_string(rows[2999].key + 1) +
               ", 'added')");
    for (std::size_t i = 1000; i < 2000; ++i)
        appender->add(rows[i].key, recordOf(rows[i]));
    // Once another connection has written the file, the pending rows are not written and commit
    // returns false. After that, add and commit throw logic_error.
    EXPECT_FALSE(appender->commit());
    EXPECT_THROW(appender->add(rows[2000].key, recordOf(rows[2000])), std::logic_error);
    EXPECT_THROW(appender->commit(), std::logic_error);
    EXPECT_EQ(integrity(other), "ok\n");
    // The file keeps the 1000 committed rows plus the other connection's row, which makes 1001.
    EXPECT_EQ(other.queryInt("SELECT COUNT(*) FROM t"), 1001);
    EXPECT_EQ(other.queryInt("SELECT COUNT(*) FROM t WHERE s IN ('theirs', 'added')"), 2);
}

// forEmptyTable accepts a table with no rows, including one emptied by DELETE. It refuses a table
// with a row, an index or a trigger, a missing table, and a table in a file with auto_vacuum=FULL.
TEST(TableAppender, IsOnlyForAnEmptyTableOfItsOwnInAFileWithoutAutoVacuum) {
    struct TCase {
        const char* what;
        const char* sql;  // after the table is made
        bool appends;
    };
    for (const TCase& c :
         {TCase{"empty", "", true},
          TCase{"emptied", "INSERT INTO t (id) VALUES (1); DELETE FROM t", true},
          TCase{"a row", "INSERT INTO t (id) VALUES (1)", false},
          TCase{"an index", "CREATE INDEX ti ON t (i)", false},
          TCase{"a trigger", "CREATE TRIGGER tt AFTER INSERT ON t BEGIN SELECT 1; END", false}}) {
        SCOPED_TRACE(c.what);
        test::TTempDir dir;
        TSqliteDb db(dir / "main.db", TSqliteDb::TOpen::Create);
        db.exec(kSchema);
        // The empty SQL of the first case runs nothing.
        if (*c.sql) db.exec(c.sql);
        EXPECT_EQ(TTableAppender::forEmptyTable(db, "t") != nullptr, c.appends);
        EXPECT_EQ(TTableAppender::forEmptyTable(db, "missing"), nullptr);
    }
    test::TTempDir dir;
    TSqliteDb db(dir / "main.db", TSqliteDb::TOpen::Create);
    db.exec("PRAGMA auto_vacuum=FULL");
    db.exec(kSchema);
    EXPECT_EQ(TTableAppender::forEmptyTable(db, "t"), nullptr);
}
