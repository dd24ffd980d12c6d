#include "analysis/QuerySql.h"

#include <charconv>
#include <cstdint>

#include "analysis/QueryConcepts.h"
#include "analysis/QueryDefinition.h"
#include "analysis/QueryStructure.h"
#include "analysis/WordPositions.h"
#include "common/Sqlite.h"

namespace corvex {

namespace {

using Op = TQueryOperator;

// SQLite takes at most 32766 parameters in one statement.
constexpr std::size_t kMaxParameters = 30000;
// The most conditions of a bracket joined in one chain.
constexpr std::size_t kFlatChain = 32;

// The positive operator of a negation: the negation holds where the positive test does not.
std::optional<Op> positiveOf(Op op) {
    switch (op) {
        case Op::NotEqual:
            return Op::EqualTo;
        case Op::NotStartingWith:
            return Op::StartingWith;
        case Op::NotContains:
            return Op::Contains;
        case Op::NotEndingWith:
            return Op::EndingWith;
        case Op::IsNot:
            return Op::Is;
        case Op::NotContainsRange:
            return Op::ContainsRange;
        case Op::NotContainsPattern:
            return Op::ContainsPattern;
        default:
            return std::nullopt;
    }
}

std::string asBlob(const std::string& expr) {
    return "CAST(" + expr + " AS BLOB)";
}

// instr by characters (CHARINSTR, registered with LOWER): the 1-based byte position of the
// first occurrence of the needle that begins and ends at character boundaries, 0 when there is
// none. In Shift-JIS text a needle "\\" is not found in ソ (0x83 0x5C).
std::string instrBytes(const std::string& haystack, const std::string& needle) {
    return "CHARINSTR(" + asBlob(haystack) + ", " + asBlob(needle) + ")";
}

// The test of a positive operator on the field expression f with the values a and b (SQL
// expressions: parameters, or columns of a VALUES list).
std::string positiveTest(Op op, const TQueryField& field, const std::string& f,
                         const std::string& a, const std::string& b) {
    const std::string lowered = "LOWER(" + f + ")";
    const bool text = field.type == ftString || field.type == ftMemo;
    // A value typed is folded as the field is, so "Man" finds "man" ("is" compares as typed).
    const std::string va = text ? "LOWER(" + a + ")" : a;
    switch (op) {
        case Op::EqualTo:
            return lowered + " = " + va;
        case Op::InList:
            return lowered + " = " + va;
        case Op::LessThan:
            return f + " < " + a;
        case Op::LessOrEqual:
            return f + " <= " + a;
        case Op::GreaterThan:
            return f + " > " + a;
        case Op::GreaterOrEqual:
            return f + " >= " + a;
        case Op::Between:
            return f + " BETWEEN " + a + " AND " + b;
        case Op::Is:
            return f + " = " + a;
        case Op::IsNull:
            return "NOT (" + field.presence + ")";
        case Op::IsNotNull:
            return field.presence;
        case Op::IsTrue:
            return f + " = 1";
        case Op::IsFalse:
            return f + " = 0";
        case Op::StartingWith:
            return instrBytes(lowered, va) + " = 1";
        case Op::Contains:
            return instrBytes(lowered, va) + " > 0";
        case Op::EndingWith:
            return "CHARENDS(" + asBlob(lowered) + ", " + asBlob(va) + ")";
        case Op::ContainLeft30:
        case Op::ContainRight30:
        case Op::ContainLeft60:
        case Op::ContainRight60: {
            // Byte windows of the concordance line, whose keyword starts at byte 100: an
            // occurrence inside the window, its characters read from the line's start.
            const bool left = op == Op::ContainLeft30 || op == Op::ContainLeft60;
            const bool wide = op == Op::ContainLeft60 || op == Op::ContainRight60;
            const int from = left ? (wide ? 40 : 70) : 100;
            const int length = wide ? 60 : 30;
            return "CHARINSTR(" + asBlob(lowered) + ", " + asBlob(va) + ", " + std::to_string(from) +
                   ", " + std::to_string(length) + ") > 0";
        }
        case Op::ContainsRange:
            return instrBytes(lowered, "'|' || " + va + " || '|'") + " > 0";
        case Op::ContainsPattern:
            return instrBytes(lowered, "' ' || " + va + " || ' '") + " > 0";
        default:
            break;
    }
    return "0";
}

// The value of an integer field is a whole number (spaces around it allowed); anything else
// would compare as text with every number and select all lines or none.
TSqlValue sqlValue(const TQueryField& field, const std::string& text) {
    TSqlValue v{text, std::nullopt};
    if (field.type == ftInteger || field.type == ftLargeInt) {
        std::string_view digits = text;
        while (!digits.empty() && digits.front() == ' ')
            digits.remove_prefix(1);
        while (!digits.empty() && digits.back() == ' ')
            digits.remove_suffix(1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        std::int64_t n = 0;
        const char* end = digits.data() + digits.size();
        auto [p, ec] = std::from_chars(digits.data(), end, n);
        if (digits.empty() || ec != std::errc() || p != end)
            throw EKeywordQuery("\"" + field.caption + "\" takes a whole number, not \"" + text +
                                "\".");
        v.integer = n;
    }
    return v;
}

// The words of a pattern value, one space between them: spaces around and between words say
// nothing more, and a pattern of no word is "".
std::string patternValue(std::string_view value) {
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && value[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < value.size() && value[i] != ' ')
            ++i;
        if (i > start) {
            if (!out.empty()) out += ' ';
            out.append(value.substr(start, i - start));
        }
    }
    return out;
}

class TBuilder {
  public:
    TBuilder(TQuerySql& sql, const TQueryConcepts& concepts) : m_sql(sql), m_concepts(concepts) {}

    // "" when the row tests nothing (a bracket without conditions).
    std::string row(const TQueryRow& r) { return r.isGroup ? group(r) : condition(r); }

  private:
    std::string group(const TQueryRow& g) {
        std::vector<std::string> parts;
        for (const auto& r : g.rows) {
            std::string s = row(r);
            if (!s.empty()) parts.push_back(std::move(s));
        }
        if (parts.empty()) return "";
        const bool any = g.link == TLinkType::Any || g.link == TLinkType::None;
        const std::string joined = join(parts, 0, parts.size(), any ? "\r\n OR " : "\r\n AND ");
        const bool negated = g.link == TLinkType::None || g.link == TLinkType::NotAll;
        return (negated ? "NOT (" : "(") + joined + ")";
    }

    // SQLite parses "a OR b OR c ..." into a tree as deep as the chain is long, and refuses a
    // tree deeper than 1000. A long chain is cut in halves, each in parentheses, so the depth
    // grows with the logarithm of the number of conditions (2,000 conditions: six halvings over
    // chains of at most 32).
    static std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to,
                            const char* link) {
        if (to - from <= kFlatChain) {
            std::string joined;
            for (std::size_t i = from; i < to; ++i) {
                if (i > from) joined += link;
                joined += parts[i];
            }
            return joined;
        }
        const std::size_t middle = from + (to - from) / 2;
        return "(" + join(parts, from, middle, link) + ")" + link + "(" +
               join(parts, middle, to, link) + ")";
    }

    std::vector<std::string> texts(const std::string& value) {
        return m_concepts.alternatives(value);
    }

    // A field without a value (a position without a word) is selected by "is null" alone: every
    // comparison, negated or not, holds only where the field has a value. So "5R is not of"
    // selects the lines whose 5R is a word other than of, and "is null" those without a 5R.
    std::string condition(const TQueryRow& c) {
        const TQueryField& field = c.field();
        const TQueryOperatorInfo& info = TQueryStructure::info(c.op);
        const std::string& f = field.expression;
        const std::optional<Op> positive = positiveOf(c.op);
        const Op op = positive.value_or(c.op);
        const bool negated = positive.has_value();
        auto holds = [&](const std::string& test) {
            return "(" + field.presence + " AND " + (negated ? "NOT " : "") + "(" + test + "))";
        };

        if (info.valueCount == 0) return "(" + positiveTest(op, field, f, "", "") + ")";

        // The texts each value stands for.
        std::vector<std::string> first;
        if (c.op == Op::InList) {
            for (const auto& item : splitValueList(c.value1))
                for (auto& t : texts(item))
                    first.push_back(std::move(t));
        } else {
            first = texts(c.value1);
        }
        std::vector<std::string> second =
            info.valueCount == 2 ? texts(c.value2) : std::vector<std::string>{""};
        if (op == Op::ContainsPattern) {
            // A pattern of no word matches no line.
            std::vector<std::string> patterns;
            for (const auto& t : first)
                if (std::string p = patternValue(t); !p.empty()) patterns.push_back(std::move(p));
            if (patterns.empty()) return holds("0");
            first = std::move(patterns);
        }
        if (first.size() * second.size() > kMaxParameters)
            throw EKeywordQuery("A condition of the query tests more than " +
                                std::to_string(kMaxParameters) + " values.");

        // Equality against several texts is an IN list.
        if (op == Op::EqualTo || op == Op::InList) {
            const auto value = [&](const std::string& t) {
                const std::string p = param(field, t);
                return field.type == ftString || field.type == ftMemo ? "LOWER(" + p + ")" : p;
            };
            if (first.size() == 1 && c.op != Op::InList)
                return holds("LOWER(" + f + ") = " + value(first[0]));
            std::string list;
            for (const auto& t : first)
                list += (list.empty() ? "" : ", ") + value(t);
            return holds("LOWER(" + f + ") IN (" + list + ")");
        }
        if (first.size() == 1 && second.size() == 1) {
            // One parameter per value the operator takes: a statement must use every value it
            // is given (SQLite refuses to bind a parameter past the last one it holds).
            const std::string a = param(field, first[0]);
            const std::string b = info.valueCount == 2 ? param(field, second[0]) : std::string();
            return holds(positiveTest(op, field, f, a, b));
        }
        // Several texts: the test against a list of them. A negation holds where the field has
        // a value that none of the texts passes, as a single negated test does.
        std::string rows;
        for (const auto& a : first)
            for (const auto& b : second) {
                rows += rows.empty() ? "(" : ", (";
                rows += param(field, a);
                if (info.valueCount == 2) rows += ", " + param(field, b);
                rows += ")";
            }
        return holds("EXISTS (SELECT 1 FROM (VALUES " + rows + ") WHERE " +
                     positiveTest(op, field, f, "column1", "column2") + ")");
    }

    std::string param(const TQueryField& field, const std::string& text) {
        if (m_sql.values().size() >= kMaxParameters)
            throw EKeywordQuery("The query tests more than " + std::to_string(kMaxParameters) +
                                " values.");
        return m_sql.parameter(sqlValue(field, text));
    }

    TQuerySql& m_sql;
    const TQueryConcepts& m_concepts;
};

}  // namespace

TQuerySql TQuerySql::build(const TQueryDefinition& definition, const TQueryConcepts& concepts) {
    TQuerySql sql;
    TBuilder builder(sql, concepts);
    sql.m_where = builder.row(definition.root());
    return sql;
}

std::string TQuerySql::parameter(TSqlValue value) {
    m_values.push_back(std::move(value));
    return "?" + std::to_string(m_values.size());
}

std::string TQuerySql::selectSql() const {
    std::string sql = "SELECT Result.* FROM Result";
    if (!m_where.empty()) sql += "\r\nWHERE " + m_where;
    sql += "\r\nORDER BY Result.ID";
    return sql;
}

void TQuerySql::bind(TSqliteStmt& stmt) const {
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        if (m_values[i].integer)
            stmt.bind(index, *m_values[i].integer);
        else
            stmt.bind(index, std::string_view(m_values[i].text));
    }
}

std::string TQuerySql::listing() const {
    std::string out = selectSql() + "\r\n";
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const TSqlValue& v = m_values[i];
        out += "-- ?" + std::to_string(i + 1) + " = " +
               (v.integer ? std::to_string(*v.integer) : sqlLiteral(v.text)) + "\r\n";
    }
    return out;
}

std::string sqlLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::vector<std::string> splitValueList(std::string_view list) {
    std::vector<std::string> items;
    std::size_t i = 0;
    const std::size_t n = list.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n) {
        while (i < n && isSpace(list[i]))
            ++i;
        if (i >= n) break;
        std::string item;
        bool quoted = false;
        if (list[i] == '"' || list[i] == '\'') {
            // A quoted item runs to its closing quote; one that never closes is a bare item.
            const char q = list[i];
            std::string inner;
            std::size_t j = i + 1;
            bool closed = false;
            while (j < n) {
                if (list[j] == q) {
                    if (j + 1 < n && list[j + 1] == q) {
                        inner += q;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                inner += list[j++];
            }
            if (closed) {
                quoted = true;
                item = std::move(inner);
                i = j;
            }
        }
        // The rest up to the comma (the whole item when it is bare).
        const std::size_t comma = list.find(',', i);
        std::string_view rest = list.substr(i, comma == std::string_view::npos ? n - i : comma - i);
        if (quoted) {
            while (!rest.empty() && isSpace(rest.front()))
                rest.remove_prefix(1);
        }
        while (!rest.empty() && isSpace(rest.back()))
            rest.remove_suffix(1);
        item += rest;
        items.push_back(std::move(item));
        if (comma == std::string_view::npos) break;
        i = comma + 1;
    }
    return items;
}

std::string quoteListItem(std::string_view item) {
    std::string out = "\"";
    for (char c : item) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

namespace {

void foldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    std::string text = bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
    const auto encoding =
        static_cast<TTextEncoding>(reinterpret_cast<std::intptr_t>(sqlite3_user_data(context)));
    foldCountedWord(text, encoding);
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string_view blobArgument(sqlite3_value* v) {
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(v));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(v)))
                 : std::string_view();
}

TTextEncoding encodingOf(sqlite3_context* context) {
    return static_cast<TTextEncoding>(reinterpret_cast<std::intptr_t>(sqlite3_user_data(context)));
}

// CHARINSTR(haystack, needle[, from, length]): see instrBytes; with a window, the first
// occurrence that lies inside the 1-based byte window [from, from + length).
void charInstrFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const std::string_view haystack = blobArgument(argv[0]);
    const std::string_view needle = blobArgument(argv[1]);
    std::size_t low = 0;
    std::size_t high = haystack.size();
    if (argc == 4) {
        low =
            static_cast<std::size_t>(std::max<sqlite3_int64>(1, sqlite3_value_int64(argv[2])) - 1);
        high = std::min(high, low + static_cast<std::size_t>(
                                        std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[3]))));
    }
    const TTextEncoding e = encodingOf(context);
    std::size_t at = findText(haystack, needle, 0, e);
    while (at != std::string_view::npos && at < low)
        at = findText(haystack, needle, at + 1, e);
    const bool inside = at != std::string_view::npos && at + needle.size() <= high && low <= high;
    sqlite3_result_int64(context, inside ? static_cast<sqlite3_int64>(at + 1) : 0);
}

// CHARENDS(text, suffix): 1 when the text ends with the suffix at a character boundary.
void charEndsFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(
        context, endsWithText(blobArgument(argv[0]), blobArgument(argv[1]), encodingOf(context)));
}

}  // namespace

void registerFoldFunction(TSqliteDb& db, TTextEncoding encoding) {
    void* data = reinterpret_cast<void*>(static_cast<std::intptr_t>(encoding));
    const struct {
        const char* name;
        int arguments;
        void (*function)(sqlite3_context*, int, sqlite3_value**);
    } functions[] = {{"LOWER", 1, foldFunction},
                     {"CHARINSTR", 2, charInstrFunction},
                     {"CHARINSTR", 4, charInstrFunction},
                     {"CHARENDS", 2, charEndsFunction}};
    for (const auto& f : functions) {
        const int rc = sqlite3_create_function_v2(db.handle(), f.name, f.arguments,
                                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC, data,
                                                  f.function, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) db.fail(rc, f.name);
    }
}

}  // namespace corvex
