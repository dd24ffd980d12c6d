#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextEncoding.h"

namespace corvex {

class TConceptExpander;

// Concept references in the values of a keyword query. A value that holds "@Name" stands for
// every text it becomes when the reference is replaced by one member of the concept: with the
// members red, green and blue, "@color" stands for red, green and blue, and "dark @color" for
// dark red, dark green and dark blue. Members that refer to further concepts, and members
// written as alternatives ("grey|gray", "colo(u|)r"), give every alternative. Everything else in
// a value is plain text.
class TQueryConcepts {
  public:
    // More alternatives than this for one value stop the query (EKeywordQuery).
    static constexpr std::size_t kMaxAlternatives = 10000;

    // Without an expander values have no references.
    explicit TQueryConcepts(TConceptExpander* expander = nullptr) : m_expander(expander) {}

    // The texts a value stands for, in order, without repeats; {value} when it holds no
    // reference. An unknown concept shows the dictionary's message and raises
    // ECptDicTranslator.
    std::vector<std::string> alternatives(const std::string& value) const;

    // The texts of an alternation as the concept expansion writes it: "(a|b(c|d))" gives a,
    // bc and bd. Parentheses group, "|" separates, every other character is itself: in
    // Shift-JIS text the trail byte 0x7C of ポ separates nothing.
    static std::vector<std::string> expandAlternation(
        std::string_view text, TTextEncoding encoding = TTextEncoding::Latin1);

  private:
    TConceptExpander* m_expander;
};

}  // namespace corvex
