#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search/ConceptTable.h"

namespace corvex {

// A file that cannot be read or written; the message names the file and the reason.
class EInOutError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The local time written into the export header. Passed in so that an export can be
// reproduced byte for byte.
struct TExportTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    int hour = 0;
    int minute = 0;

    static TExportTime now();
    // "yyyy/mm/d h:n": four-digit year and two-digit month; day, hour and minute as they are.
    std::string text() const;
};

// The concept dictionary text file: a header, then per concept "@" + name, "$" + group (when
// there is one), the members one per line and a line of 20 hyphens, then "{END OF RECORD}".
// Every line ends with CR LF; the bytes are the table's own (code page 932 or Latin-1).
class TConceptTextFile {
  public:
    static constexpr const char* kTitleLine =
        "********** corvex Concept Dictionary Text File **********";
    static constexpr const char* kCountPrefix = "** Record Count:  ";
    static constexpr const char* kTimePrefix = "** Time Exported: ";
    static constexpr const char* kStartLine = "{START OF RECORD}";
    static constexpr const char* kSeparatorLine = "--------------------";
    static constexpr const char* kEndLine = "{END OF RECORD}";

    // The whole file for these concepts (in the order given).
    static std::string format(const std::vector<TConcept>& concepts, const TExportTime& time);

    // Reads a file's bytes into the concepts it would add, in file order. A concept needs a
    // name and at least one member line; a member line is one whose first byte is a word
    // character other than the grave accent. Members keep a CR LF after every line.
    static std::vector<TConcept> parse(std::string_view bytes);

    // Writes every concept of the table in name order. An empty table writes no file and
    // returns false. Throws EInOutError when the file cannot be written.
    static bool exportTo(TConceptTable& table, const std::filesystem::path& file,
                         const TExportTime& time);

    // Adds the file's concepts whose names are not in the table yet (an existing concept is
    // left as it is) and returns how many were added. Throws EInOutError when the file cannot
    // be read.
    static int importFrom(TConceptTable& table, const std::filesystem::path& file);

    static std::string readFile(const std::filesystem::path& file);
    static void writeFile(const std::filesystem::path& file, std::string_view bytes);
};

}  // namespace corvex
