#include "search/TableCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>
#include <thread>
#include <vector>

#include "common/Sqlite.h"

namespace corvex {

namespace {

// More schema entries than a result file could ever need (its table, an index or two,
// sqlite_sequence, statistics) only cost time to look through.
constexpr int kMaxSchemaEntries = 64;

// A table with more keys than this is looked through for misfits in parts side by side.
constexpr std::uint64_t kRowsPerCheckPart = 100000;

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    return upper(a) == upper(b);
}

// A name from the file, quoted for a message and cut so that a made-up name cannot flood it.
std::string shown(std::string_view name) {
    std::string out = "\"";
    for (char c : name.substr(0, 60))
        out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (name.size() > 60) out += "...";
    return out + "\"";
}

std::string kindName(TFieldKind kind) {
    switch (kind) {
        case TFieldKind::Key:
        case TFieldKind::Integer:
            return "an integer";
        case TFieldKind::Boolean:
            return "a Boolean";
        case TFieldKind::Real:
            return "a number";
        case TFieldKind::Text:
            return "a text";
    }
    return "a value";
}

// The SQL condition under which a stored value does not fit the field.
// Whether the value of column `i` of the row a statement stands on does not fit field `f`: a
// number field holding a text, a blob or (an integer field) a real, an integer outside its
// range, a Boolean other than 0 or 1, a number beyond 2^53, a text (or a number written out)
// longer than its field. Null fits every field.
bool misfits(sqlite3_stmt* row, int i, const TFieldLayout& f) {
    // One call to the statement, the rest on its value: a statement call costs a check of the
    // statement and of the connection's state each time, a third of a row check when the 35
    // fields of a hit row are looked at (the connection is used by one thread).
    sqlite3_value* value = sqlite3_column_value(row, i);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) return false;
    switch (f.kind) {
        case TFieldKind::Key:
        case TFieldKind::Integer: {
            if (type != SQLITE_INTEGER) return true;
            const std::int64_t v = sqlite3_value_int64(value);
            return v < f.min || v > f.max;
        }
        case TFieldKind::Boolean: {
            if (type != SQLITE_INTEGER) return true;
            const std::int64_t v = sqlite3_value_int64(value);
            return v != 0 && v != 1;
        }
        case TFieldKind::Real: {
            constexpr double kExact = 9007199254740992.0;  // 2^53
            if (type == SQLITE_INTEGER) {
                const std::int64_t v = sqlite3_value_int64(value);
                constexpr std::int64_t kExactInt = std::int64_t{1} << 53;
                return v > kExactInt || v < -kExactInt;
            }
            if (type != SQLITE_FLOAT) return true;
            return !(std::fabs(sqlite3_value_double(value)) <= kExact);
        }
        case TFieldKind::Text:
            // The bytes of the value as stored, or of a number as SQLite writes it out.
            return static_cast<std::size_t>(sqlite3_value_bytes(value)) > f.size;
    }
    return false;
}

std::string misfitText(const TFieldLayout& f) {
    switch (f.kind) {
        case TFieldKind::Boolean:
            return "is not 0 or 1";
        case TFieldKind::Real:
            return "is not a finite number";
        case TFieldKind::Text:
            return "is longer than its field (" + std::to_string(f.size) + " bytes)";
        default:
            return "is out of its range";
    }
}

bool interrupted(const ESqlite& e) {
    return (e.code() & 0xFF) == SQLITE_INTERRUPT;
}

}  // namespace

std::int64_t TFieldLayout::clamp(std::int64_t v) const {
    switch (kind) {
        case TFieldKind::Key:
        case TFieldKind::Integer:
            return std::clamp(v, min, max);
        case TFieldKind::Boolean:
            return v != 0;
        default:
            return v;
    }
}

std::string_view typeAffinity(std::string_view declaredType) {
    const std::string t = upper(declaredType);
    auto has = [&](const char* part) { return t.find(part) != std::string::npos; };
    if (has("INT")) return "INTEGER";
    if (has("CHAR") || has("CLOB") || has("TEXT")) return "TEXT";
    if (has("BLOB") || t.empty()) return "BLOB";
    if (has("REAL") || has("FLOA") || has("DOUB")) return "REAL";
    return "NUMERIC";
}

void checkTableSchema(TSqliteDb& db, const TTableLayout& layout) {
    auto damaged = [&](const std::string& problem) -> EDamagedTable {
        return EDamagedTable(layout.fileName, problem);
    };
    try {
        // Reading the schema parses every statement in it: a file whose schema SQLite cannot
        // read fails here.
        auto schema = db.prepare("SELECT type, name, tbl_name, sql FROM sqlite_schema");
        bool found = false;
        int entries = 0;
        std::vector<std::string> indexes;
        while (schema.step()) {
            if (++entries > kMaxSchemaEntries) throw damaged("too many schema entries");
            const std::string type = schema.columnText(0);
            const std::string name = schema.columnText(1);
            const std::string table = schema.columnText(2);
            const std::string sql = upper(schema.columnView(3).substr(0, 64));
            if (type == "view") throw damaged(shown(name) + " is a view, not a table");
            if (type == "trigger") throw damaged("it holds a trigger (" + shown(name) + ")");
            if (type == "table") {
                if (sql.find("VIRTUAL") != std::string::npos)
                    throw damaged(shown(name) + " is a virtual table");
                if (sameName(name, layout.tableName)) found = true;
            } else if (type == "index") {
                if (!schema.isNull(3)) indexes.push_back(name);
            } else {
                throw damaged("unknown schema entry " + shown(name));
            }
        }
        if (!found) throw damaged("it holds no table " + shown(layout.tableName));

        {
            auto list = db.prepare("SELECT type, wr FROM pragma_table_list(?)");
            list.bind(1, layout.tableName);
            if (!list.step() || list.columnText(0) != "table" || list.columnInt(1) != 0)
                throw damaged(shown(layout.tableName) + " is not a plain table");
        }

        auto info =
            db.prepare("SELECT name, type, pk, hidden FROM pragma_table_xinfo(?) ORDER BY cid");
        info.bind(1, layout.tableName);
        std::size_t i = 0;
        while (info.step()) {
            const std::string name = info.columnText(0);
            if (i >= layout.fields.size())
                throw damaged("the table has a field too many (" + shown(name) + ")");
            const TFieldLayout& f = layout.fields[i++];
            if (!sameName(name, f.name))
                throw damaged("field " + std::to_string(i) + " is " + shown(name) + ", not " +
                              f.name);
            if (info.columnInt(3) != 0) throw damaged(std::string(f.name) + " is computed");
            const std::string type = info.columnText(1);
            const bool isKey = f.kind == TFieldKind::Key;
            if (isKey && (upper(type) != "INTEGER" || info.columnInt(2) != 1))
                throw damaged(std::string(f.name) + " is not the table's row key");
            if (!isKey &&
                (typeAffinity(type) != typeAffinity(f.declaredType) || info.columnInt(2) != 0))
                throw damaged(std::string(f.name) + " is declared " + shown(type) + ", not " +
                              kindName(f.kind) + " field");
        }
        if (i < layout.fields.size())
            throw damaged("the field " + std::string(layout.fields[i].name) + " is missing");

        // An index made by hand must be a plain list of fields: one on an expression or with a
        // condition would run that expression whenever a row is written.
        for (const std::string& index : indexes) {
            auto columns = db.prepare("SELECT cid FROM pragma_index_xinfo(?) WHERE key");
            columns.bind(1, index);
            while (columns.step())
                if (columns.columnInt(0) < 0)
                    throw damaged("the index " + shown(index) + " is on an expression");
            auto partial = db.prepare("SELECT partial FROM pragma_index_list(?) WHERE name = ?");
            std::string table;
            {
                auto owner = db.prepare("SELECT tbl_name FROM sqlite_schema WHERE name = ?");
                owner.bind(1, index);
                if (owner.step()) table = owner.columnText(0);
            }
            partial.bind(1, table).bind(2, index);
            if (partial.step() && partial.columnInt(0) != 0)
                throw damaged("the index " + shown(index) + " is partial");
        }
    } catch (const ESqlite& e) {
        throw damaged(e.reason());
    }
}

namespace {

EDamagedTable misfitError(const TTableLayout& layout, std::size_t field, std::int64_t key) {
    const TFieldLayout& f = layout.fields[std::min(field, layout.fields.size() - 1)];
    return EDamagedTable(layout.fileName, std::string(f.name) + " of the row with " +
                                              layout.fields.front().name + " " +
                                              std::to_string(key) + " " + misfitText(f));
}

}  // namespace

void checkValue(sqlite3_stmt* row, int column, const TTableLayout& layout, std::size_t field,
                std::int64_t key) {
    if (misfits(row, column, layout.fields[field])) throw misfitError(layout, field, key);
}

void checkTableRows(TSqliteDb& db, const TTableLayout& layout, std::chrono::milliseconds budget,
                    bool values) {
    const auto start = std::chrono::steady_clock::now();
    try {
        TSqliteDeadline deadline(db, budget);
        auto check = db.prepare("PRAGMA quick_check(2)");
        std::string text;
        bool failed = false;
        while (check.step()) {
            const std::string row = check.columnText(0);
            if (row == "ok") break;
            // Anything but "ok" is a problem. SQLite may put its banner ("*** in database main
            // ***") and the problems after it into one row, one per line: the banner goes, the
            // problems stay.
            failed = true;
            std::size_t start = 0;
            while (start <= row.size()) {
                std::size_t end = row.find('\n', start);
                if (end == std::string::npos) end = row.size();
                std::string line = row.substr(start, end - start);
                start = end + 1;
                while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                    line.pop_back();
                if (line.empty() || line.rfind("***", 0) == 0) continue;
                if (text.size() < 400) text += (text.empty() ? "" : "; ") + line.substr(0, 200);
            }
        }
        if (failed) {
            if (text.empty()) text = "the table fails SQLite's integrity check";
            for (char& c : text)
                if (static_cast<unsigned char>(c) < 0x20) c = ' ';
            throw EDamagedTable(layout.fileName, text);
        }
    } catch (const ESqlite& e) {
        if (!interrupted(e)) throw EDamagedTable(layout.fileName, e.reason());
        return;  // out of time: the reads still clamp
    }

    if (!values) return;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (spent >= budget) return;
    const TFieldLayout& key = layout.fields.front();
    const std::string keyName = sqlIdentifier(key.name);
    std::string columns;
    for (const TFieldLayout& f : layout.fields)
        columns += (columns.empty() ? "" : ", ") + sqlIdentifier(f.name);
    const std::string sql = "SELECT " + columns + " FROM " + sqlIdentifier(layout.tableName) +
                            " WHERE " + keyName + " BETWEEN ? AND ?";
    const auto left = budget - spent;

    // The rows' keys in parts, each looked through on a connection and a thread of its own
    // when the table is large; the first misfit by key is the one named.
    std::int64_t low = 0, high = -1;
    try {
        auto ends = db.prepare("SELECT MIN(" + keyName + "), MAX(" + keyName + ") FROM " +
                               sqlIdentifier(layout.tableName));
        if (ends.step() && !ends.isNull(0)) {
            low = ends.columnInt(0);
            high = ends.columnInt(1);
        }
    } catch (const ESqlite& e) {
        throw EDamagedTable(layout.fileName, e.reason());
    }
    if (high < low) return;
    const auto span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    std::error_code ec;
    std::size_t parts = 1;
    if (span >= kRowsPerCheckPart && std::filesystem::is_regular_file(db.file(), ec))
        parts = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    struct TPart {
        std::int64_t from = 0, to = 0;
        std::int64_t id = 0;
        std::size_t field = 0;
        bool found = false;
        std::exception_ptr error;
    };
    std::vector<TPart> found(parts);
    for (std::size_t k = 0; k < parts; ++k) {
        found[k].from =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + span / parts * k);
        found[k].to = k + 1 == parts ? high
                                     : static_cast<std::int64_t>(static_cast<std::uint64_t>(low) +
                                                                 span / parts * (k + 1) - 1);
    }
    const auto scanPart = [&](TSqliteDb& c, TPart& part) {
        try {
            TSqliteDeadline deadline(c, left);
            auto scan = c.prepare(sql);
            scan.bind(1, part.from).bind(2, part.to);
            sqlite3_stmt* row = scan.handle();
            while (scan.step()) {
                for (std::size_t i = 0; i < layout.fields.size(); ++i) {
                    if (!misfits(row, static_cast<int>(i), layout.fields[i])) continue;
                    part.found = true;
                    part.id = sqlite3_column_int64(row, 0);
                    part.field = i;
                    return;
                }
            }
        } catch (...) {
            part.error = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < parts; ++k)
        threads.emplace_back([&, k] {
            try {
                TSqliteDb c(db.file(), TSqliteDb::TOpen::ReadOnly);
                c.harden();
                scanPart(c, found[k]);
            } catch (...) {
                found[k].error = std::current_exception();
            }
        });
    scanPart(db, found[0]);
    for (std::thread& t : threads)
        t.join();
    for (const TPart& part : found) {
        if (part.error) {
            try {
                std::rethrow_exception(part.error);
            } catch (const ESqlite& e) {
                // Out of time: the reads still clamp.
                if (!interrupted(e)) throw EDamagedTable(layout.fileName, e.reason());
                continue;
            }
        }
        if (!part.found) continue;
        throw misfitError(layout, part.field, part.id);
    }
}

}  // namespace corvex
