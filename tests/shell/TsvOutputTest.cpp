#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "common/TsvField.h"
#include "support/CliRun.h"

using namespace corvex;
using namespace corvex::testing;

namespace {

using test::cli;
using Values = std::multiset<std::string>;

// The value a printed field stands for: \\, \t, \r and \n undone (a backslash before anything
// else stays). In Shift-JIS output a lead byte takes its trail along (0x95 0x5C is 表, not a
// backslash).
std::string unescape(std::string_view field, bool shiftJis) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto b = static_cast<unsigned char>(field[i]);
        if (shiftJis && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) &&
            i + 1 < field.size()) {
            out += field.substr(i, 2);
            ++i;
            continue;
        }
        const char e = i + 1 < field.size() ? field[i + 1] : 0;
        if (field[i] == '\\' && (e == '\\' || e == 't' || e == 'r' || e == 'n')) {
            out += e == 't' ? '\t' : e == 'r' ? '\r' : e == 'n' ? '\n' : e;
            ++i;
            continue;
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The rows of a TSV output by the header's field names; every line must have the header's
// number of fields (a TAB, CR or LF left in a value would break it).
std::vector<std::map<std::string, std::string>> readTsv(const std::string& text, bool shiftJis) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = split(line);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = split(line);
        EXPECT_EQ(fields.size(), header.size()) << line;
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < fields.size() && i < header.size(); ++i)
            row[header[i]] = unescape(fields[i], shiftJis);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Each encoding's keyword words, as corpus bytes and as typed (UTF-8), the words around them,
// and the words of the document at 1L and 1R. In Shift-JIS 表 and ソ end in the byte 0x5C, which
// is no backslash there (nor are they words to the byte rule of a Shift-JIS search, so 1L and 1R
// are the ASCII words around them).
struct TEncodingCase {
    const char* name;
    const char* option;  // --encoding
    std::string word1, word2;
    std::string typed1, typed2;
    std::string left, right;
    std::string at1L, at1R;
};

const TEncodingCase kEncodings[] = {
    {"Latin-1", "latin-1", "caf\xE9", "na\xEFve", "caf\xC3\xA9", "na\xC3\xAFve", "d\xE9j\xE0",
     "\xFC"
     "ber",
     "d\xE9j\xE0",
     "\xFC"
     "ber"},
    {"Shift-JIS", "shift-jis", "\x94\x4C", "\x8C\xA2", "\xE7\x8C\xAB", "\xE7\x8A\xAC", "\x95\x5C",
     "\x83\x5C", "the", "end"},
    {"UTF-8", "utf-8", "caf\xC3\xA9", "\xCF\x83\xCE\xAF", "caf\xC3\xA9", "\xCF\x83\xCE\xAF",
     "d\xC3\xA9j\xC3\xA0", "\xE8\xA1\xA8", "d\xC3\xA9j\xC3\xA0", "\xE8\xA1\xA8"},
};

// The corpus file's name holds a TAB, a CR, an LF and a backslash.
const std::string kFileName = "odd\tname\r\\x\ny.txt";

}  // namespace

// Every TSV output of the command line writes a backslash, TAB, CR and LF inside a value as \\,
// \t, \r and \n: each row stays one line of the header's fields, and keywords that differ only
// in a TAB, a space or a backslash between their words stay three items, printed in the byte
// order of their printed text. In Shift-JIS a trail byte 0x5C is written as it is. Lines of the
// corpus: "the L W1<x>W2 R end." for x a TAB, a space and a backslash; the keyword is W1.W2.
TEST(TsvOutput, EveryCommandEscapesBackslashTabAndLineEndsInValues) {
    for (const TEncodingCase& e : kEncodings) {
        SCOPED_TRACE(e.name);
        const bool shiftJis = std::string(e.option) == "shift-jis";
        TTempDir home;
        const std::string corpus = home.file("corpus");
        Values keywords, typedKeywords;
        const Values around = {e.left + " " + e.word1, e.word2 + " " + e.right};
        std::string text;
        for (const char* x : {"\t", " ", "\\"}) {
            const std::string line = "the " + e.left + " " + e.word1 + x + e.word2 + " " + e.right;
            keywords.insert(e.word1 + x + e.word2);
            typedKeywords.insert(e.typed1 + x + e.typed2);
            text += line + " end.\r\n";
        }
        home.write("corpus/" + kFileName, text);
        const std::string keyword = e.typed1 + "." + e.typed2;
        const std::vector<std::string> search = {"search", "--encoding", e.option, "--block",
                                                 "line",   keyword,      corpus};
        const std::string doc = home.file("found.cvx");
        std::vector<std::string> save = search;
        save.insert(save.begin() + 1, {"--save", doc});
        ASSERT_EQ(cli(home, save).status, 0);
        std::vector<std::string> tsv = search;
        tsv.insert(tsv.begin() + 1, {"--format", "tsv"});
        const std::string path = corpus + "/" + kFileName;
        Values words = keywords;
        words.insert(e.at1L);
        words.insert(e.at1R);

        // How the column's values are compared with those given: equal; each given one once
        // among them (and no value twice); each given one inside each of the three.
        enum class TMatch { Equal, Among, Inside };
        // The order rows are printed in: by count, then by the printed item; or by the printed
        // item (what `LC_ALL=C sort` gives, escapes included).
        enum class TOrder { None, ByCount, ByItem };
        const struct {
            std::vector<std::string> args;
            std::string column;
            Values values;
            TMatch match = TMatch::Equal;
            TOrder order = TOrder::None;
            bool utf8 = false;  // the output is UTF-8
        } commands[] = {
            {tsv, "PrimaryKeyword", keywords},
            {tsv, "ConcordanceLine", around, TMatch::Inside},
            {tsv, "FilePath", {path, path, path}},
            {{"count", "--field", "PrimaryKeyword", doc},
             "PrimaryKeyword",
             keywords,
             TMatch::Equal,
             TOrder::ByCount},
            {{"count", "--field", "PrimaryKeyword", "--utf8", doc},
             "PrimaryKeyword",
             typedKeywords,
             TMatch::Equal,
             TOrder::ByCount,
             true},
            {{"count", "--words", "1L,PK,1R", doc}, "Word", words, TMatch::Equal, TOrder::ByCount},
            {{"collocation", "--range", "1", doc}, "Word", words, TMatch::Among, TOrder::ByItem},
            {{"query", "--words", "end", "--positions", "1R,2R", "--format", "tsv", doc},
             "PrimaryKeyword",
             keywords},
            {{"query", "--words", "end", "--positions", "1R,2R", "--format", "tsv", doc},
             "ConcordanceLine",
             around,
             TMatch::Inside},
            {{"wordlist", corpus}, "Word", {"the", "end"}, TMatch::Among, TOrder::ByCount},
        };
        for (const auto& c : commands) {
            std::string command;
            for (const auto& a : c.args)
                command += a + " ";
            SCOPED_TRACE(command + "| " + c.column);
            const test::TRun r = cli(home, c.args);
            ASSERT_EQ(r.status, 0) << r.err;
            Values got;
            for (const auto& row : readTsv(r.out, shiftJis && !c.utf8))
                got.insert(row.at(c.column));
            switch (c.match) {
                case TMatch::Equal:
                    EXPECT_EQ(got, c.values);
                    break;
                case TMatch::Among:
                    for (const std::string& v : c.values)
                        EXPECT_EQ(got.count(v), 1u) << v;
                    for (const std::string& v : got)
                        EXPECT_EQ(got.count(v), 1u) << v;
                    break;
                case TMatch::Inside:
                    EXPECT_EQ(got.size(), 3u);
                    for (const std::string& g : got)
                        for (const std::string& v : c.values)
                            EXPECT_NE(g.find(v), std::string::npos) << v << " not in " << g;
                    break;
            }
            if (c.order == TOrder::None) continue;
            std::istringstream printed(r.out);
            std::string line, last;
            long lastCount = 0;
            std::getline(printed, line);  // the header
            for (bool first = true; std::getline(printed, line); first = false) {
                const std::vector<std::string> fields = split(line);
                const long count = c.order == TOrder::ByCount ? std::stol(fields.at(1)) : 0;
                if (!first) {
                    EXPECT_TRUE(count < lastCount || (count == lastCount && last <= fields[0]))
                        << last << " before " << fields[0];
                }
                last = fields[0];
                lastCount = count;
            }
        }
    }
}
