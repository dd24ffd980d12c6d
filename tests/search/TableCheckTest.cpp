#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "common/Sqlite.h"
#include "search/HitTable.h"
#include "search/TableCheck.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

THitRow row(int id) {
    THitRow r;
    r.id = id;
    r.fileId = 2;
    r.lineNo = 10 * id;
    r.primaryKeyword = "cat";
    r.concordanceLine = std::string(99, ' ') + "cat " + std::to_string(id);
    return r;
}

// A sound Result.dat of three rows in the folder, changed by `sql` through a connection that
// is not hardened (as whoever made a hostile document would).
void makeResult(const test::TTempDir& dir, const std::string& sql) {
    {
        THitTable t;
        t.create(dir.path());
        t.append({row(1), row(2), row(3)});
    }
    if (sql.empty()) return;
    TSqliteDb db(dir / THitTable::kFileName, TSqliteDb::TOpen::ReadWrite);
    db.exec(sql);
}

std::string schemaWith(const std::string& from, const std::string& to) {
    std::string s = THitTable::schema("Result");
    s.replace(s.find(from), from.size(), to);
    return s;
}

// Opens and checks the table; the problem, or "" when it passes.
std::string problemOf(const test::TTempDir& dir) {
    try {
        THitTable t;
        t.open(dir.path());
        t.checkRows();
        return "";
    } catch (const EDamagedTable& e) {
        EXPECT_EQ(e.file(), "Result.dat");
        return e.problem();
    }
}

}  // namespace

TEST(TableCheck, HostileSchemasAndValuesAreRefusedNamingTheProblem) {
    const std::string recreate = "DROP TABLE Result; ";
    struct TCase {
        const char* what;
        std::string sql;
        const char* problem;  // a fragment of it; "" for a table that passes
    } cases[] = {
        {"sound", "", ""},
        {"an index on a field", "CREATE INDEX byLine ON Result (LineNo)", ""},
        {"a second plain table", "CREATE TABLE Other (x)", ""},
        {"a view in the table's place",
         recreate + "CREATE VIEW Result AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 "
                    "FROM r) SELECT n AS ID FROM r",
         "\"Result\" is a view, not a table"},
        {"a view beside it", "CREATE VIEW Huge AS SELECT zeroblob(1000000000) AS b",
         "\"Huge\" is a view"},
        {"a trigger", "CREATE TRIGGER t AFTER UPDATE ON Result BEGIN DELETE FROM Result; END",
         "it holds a trigger (\"t\")"},
        {"no table", recreate + "CREATE TABLE Other (x)", "it holds no table \"Result\""},
        {"WITHOUT ROWID", recreate + THitTable::schema("Result") + " WITHOUT ROWID",
         "is not a plain table"},
        {"a field too many", "ALTER TABLE Result ADD COLUMN Extra INTEGER", "a field too many"},
        {"a field missing", recreate + schemaWith(", PKRightDelimiters VARCHAR(5)", ""),
         "the field PKRightDelimiters is missing"},
        {"a field renamed", recreate + schemaWith("LineNo INTEGER", "LineNumber INTEGER"),
         "field 5 is \"LineNumber\", not LineNo"},
        {"a number field declared text",
         recreate + schemaWith("Collocate1RStartPos INTEGER", "Collocate1RStartPos TEXT"),
         "Collocate1RStartPos is declared \"TEXT\", not an integer field"},
        {"a text field declared blob",
         recreate + schemaWith("ConcordanceLine VARCHAR(250)", "ConcordanceLine BLOB"),
         "ConcordanceLine is declared \"BLOB\""},
        {"ID not the row key", recreate + schemaWith("INTEGER PRIMARY KEY NOT NULL", "INTEGER"),
         "ID is not the table's row key"},
        {"a computed field",
         recreate + schemaWith("CorpusNo INTEGER", "CorpusNo INTEGER AS (length(zeroblob(1e9)))"),
         "CorpusNo is computed"},
        {"an index on an expression", "CREATE INDEX e ON Result (LineNo + 1)", "on an expression"},
        {"a partial index", "CREATE INDEX p ON Result (LineNo) WHERE Mark", "is partial"},
        {"an extreme integer", "UPDATE Result SET Collocate1RStartPos = 9223372036854775807",
         "Collocate1RStartPos of the row with ID 1 is out of its range"},
        {"a negative line", "UPDATE Result SET LineNo = -1 WHERE ID = 3",
         "LineNo of the row with ID 3"},
        {"text in a number field", "UPDATE Result SET FileID = 'two' WHERE ID = 2",
         "FileID of the row with ID 2"},
        {"a Boolean of 2", "UPDATE Result SET Mark = 2 WHERE ID = 2",
         "Mark of the row with ID 2 is not 0 or 1"},
        {"an endless float", "UPDATE Result SET FilePos = 1e999 WHERE ID = 1",
         "FilePos of the row with ID 1 is not a finite number"},
        {"a text longer than its field",
         "UPDATE Result SET PrimaryKeyword = '" + std::string(31, 'k') + "' WHERE ID = 3",
         "PrimaryKeyword of the row with ID 3 is longer than its field (30 bytes)"},
        {"ID 0", "UPDATE Result SET ID = 0 WHERE ID = 1", "ID of the row with ID 0"},
        {"ID beyond 32 bits", "UPDATE Result SET ID = 4294967296 WHERE ID = 1", "ID of the row"},
        // Keys far apart: a table this wide is looked through in parts side by side, and the
        // first misfit by key is named, whichever part finds it first.
        {"a misfit in the last part",
         "UPDATE Result SET ID = 300000 WHERE ID = 3; UPDATE Result SET Mark = 2 WHERE ID = 300000",
         "Mark of the row with ID 300000 is not 0 or 1"},
        {"misfits in the first and the last part",
         "UPDATE Result SET ID = 300000 WHERE ID = 3; UPDATE Result SET Mark = 2 WHERE ID = "
         "300000; UPDATE Result SET LineNo = -1 WHERE ID = 2",
         "LineNo of the row with ID 2"},
        {"wide and sound", "UPDATE Result SET ID = 300000 WHERE ID = 3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TTempDir dir;
        makeResult(dir, c.sql);
        const std::string problem = problemOf(dir);
        if (std::string(c.problem).empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

namespace {

std::uint32_t be16(const std::string& b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8) |
           static_cast<unsigned char>(b[at + 1]);
}

// The first table leaf page of the file: where it starts.
std::size_t firstLeaf(const std::string& bytes) {
    constexpr std::size_t page = THitTable::kPageSize;
    for (std::size_t at = page; at + page <= bytes.size(); at += page)
        if (bytes[at] == 0x0D) return at;
    ADD_FAILURE() << "no leaf page";
    return 0;
}

// Where the row key of cell k of the leaf page lies: after the record's size, a varint.
std::size_t keyOfCell(const std::string& bytes, std::size_t leaf, int k) {
    std::size_t at = leaf + be16(bytes, leaf + 8 + 2 * static_cast<std::size_t>(k));
    while (static_cast<unsigned char>(bytes[at]) & 0x80)
        ++at;
    return at + 1;
}

}  // namespace

TEST(TableCheck, DamagedPagesAreFound) {
    constexpr std::size_t page = THitTable::kPageSize;
    auto overwrite = [](std::string& bytes, std::size_t from, std::size_t to) {
        ASSERT_GT(bytes.size(), to);
        for (std::size_t i = from; i < to; ++i)
            bytes[i] = static_cast<char>(i * 37 + 1) | '\x80';
    };
    struct TCase {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* problem;
    };
    const TCase cases[] = {
        // The b-tree page header of page 2: the page can no longer be read as a table page.
        {"page header", [&](std::string& b) { overwrite(b, page, page + 8); }, "age"},
        // Record bytes in the middle of the table (the FileID after row 200's concordance
        // line): the values no longer fit their fields.
        {"record bytes",
         [&](std::string& b) {
             const std::size_t at = b.find("cat 200");
             ASSERT_NE(at, std::string::npos);
             overwrite(b, at + 7, at + 8);
         },
         "FileID of the row with ID 200"},
        // Damage every row still reads through, which only SQLite's own check sees: a free
        // block past the page's end, and two rows with one key (a search by key finds one).
        {"free space",
         [&](std::string& b) {
             const std::size_t leaf = firstLeaf(b);
             b[leaf + 1] = static_cast<char>((page - 2) >> 8);
             b[leaf + 2] = static_cast<char>((page - 2) & 0xFF);
         },
         "free space corruption"},
        {"row keys out of order",
         [&](std::string& b) {
             const std::size_t leaf = firstLeaf(b);
             b[keyOfCell(b, leaf, 1)] = b[keyOfCell(b, leaf, 0)];
         },
         "Rowid 1 out of order"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TTempDir dir;
        {
            THitTable t;
            t.create(dir.path());
            std::vector<THitRow> rows;
            for (int i = 1; i <= 400; ++i)
                rows.push_back(row(i));
            t.append(rows);
        }
        const auto file = dir / THitTable::kFileName;
        std::string bytes = test::readFile(file);
        c.damage(bytes);
        test::writeFile(file, bytes);
        const std::string problem = problemOf(dir);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        // SQLite's words, without its banner.
        EXPECT_EQ(problem.find("***"), std::string::npos) << problem;
    }
}

TEST(TableCheck, ReadsAreBoundedInTime) {
    test::TTempDir dir;
    TSqliteDb db(dir / "t.dat", TSqliteDb::TOpen::Create);
    db.harden();
    db.setTimeBudget(std::chrono::milliseconds(100));
    try {
        db.queryInt(
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
            "SELECT COUNT(*) FROM r");
        ADD_FAILURE() << "an endless query ended";
    } catch (const ESqlite& e) {
        EXPECT_NE(std::string(e.what()).find("reading took too long"), std::string::npos)
            << e.what();
    }
    // The budget is for each step: the connection serves the next statement.
    EXPECT_EQ(db.queryInt("SELECT 7"), 7);
    // A value larger than a document's field could ever need is refused.
    EXPECT_THROW(db.queryInt("SELECT length(zeroblob(2000000))"), ESqlite);
}

TEST(TableCheck, RowsReadFromATableAreClampedIntoTheirFields) {
    test::TTempDir dir;
    makeResult(dir,
               "UPDATE Result SET Collocate1RStartPos = 9223372036854775807, "
               "Collocate2LStartPos = -9223372036854775807, LineNo = -5, FilePos = 1e999, "
               "Mark = 7, ConcordanceLine = '" +
                   std::string(400, 'x') + "' WHERE ID = 2");
    THitTable t;
    t.open(dir.path());  // the schema is sound; the values are not looked at here
    const auto rows = t.rows();
    ASSERT_EQ(rows.size(), 3u);
    const THitRow& r = rows[1];
    EXPECT_EQ(r.collocateRStartPos[0], INT32_MAX);
    EXPECT_EQ(r.collocateLStartPos[1], INT32_MIN);
    EXPECT_EQ(r.lineNo, 0);
    EXPECT_EQ(r.filePos, 0);
    EXPECT_TRUE(r.mark);
    EXPECT_EQ(r.concordanceLine.size(), THitTable::kConcordanceLineSize);
}
