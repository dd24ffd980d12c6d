#pragma once

// Running the keyword scanner over a file and collecting its hits for the scanner tests.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/LingScan.h"

namespace corvex::testing {

// A hit as the tests look at it: the main fields, and the whole record as text for comparisons.
struct THit {
    std::string keyword;
    std::int64_t pos = 0;
    std::int64_t line = 0;
    std::string secondary;
    int secondaryPos = 0;
    int secondaryLinePos = 0;
    int wordCount = 0;
    std::string record;
};

// Every field of the record, so that two scans can be compared hit by hit.
inline std::string describe(const TMatchInfo& m) {
    std::ostringstream out;
    out << m.FileName << '|' << m.LineNo << '|' << m.LineNo64 << '|' << m.PrimaryKeywordBytePos
        << '|' << m.PrimaryKeywordBytePos64 << '|' << m.PrimaryKeyword.view() << '|'
        << m.SecondaryKeyword.view() << '|' << m.SecondaryKeywordPos << '|'
        << m.SecondaryKeywordLinePos << '|' << m.WordCountBetweenKeywords << '|'
        << m.PKRightDelimiters.view() << '|' << m.ConcordanceLine.view();
    for (int n = 1; n <= kCollocatesPerSide; ++n)
        out << '|' << m.collocateL(n).view() << '@' << m.collocateLStartPos(n) << '|'
            << m.collocateR(n).view() << '@' << m.collocateRStartPos(n);
    return out.str();
}

// Scans path with scan (whose match event is replaced) and returns its hits.
inline std::vector<THit> scanHits(TLingScan& scan, const std::string& path) {
    std::vector<THit> hits;
    scan.setMatchEvent([&hits](TLingScan&, TMatchInfo& m) {
        hits.push_back({m.PrimaryKeyword.str(), m.PrimaryKeywordBytePos64, m.LineNo64,
                        m.SecondaryKeyword.str(), m.SecondaryKeywordPos,
                        m.SecondaryKeywordLinePos, m.WordCountBetweenKeywords, describe(m)});
    });
    scan.scan(path);
    return hits;
}

}  // namespace corvex::testing
