/*
 * Compiles patterns into automata and caches them. compile runs parser, NFA and DFA on one text;
 * setPattern keys the cache by the preprocessor's output, selects a matching entry or compiles a
 * new one at index 1, and on failure falls back to entry 0. Each path calls patternChanged after
 * m_pattern is set.
 */
#include "engine/LingRegularExpression.h"

#include "engine/REParser.h"

namespace corvex {

TLingRegularExpression::TLingRegularExpression(TCharMode mode, TCode lineHeadCode,
                                               TCode lineTailCode)
    : m_mode(mode), m_lineHeadCode(lineHeadCode), m_lineTailCode(lineTailCode) {
    m_entries.reserve(kCacheCapacity);
    // Entry 0 lies below every insertion point, so eviction from the end never reaches it.
    m_entries.push_back({std::string(), compile("", mode, lineHeadCode, lineTailCode)});
}

TLingRegularExpression::~TLingRegularExpression() = default;

std::shared_ptr<const TRE_DFA> TLingRegularExpression::compile(std::string_view text,
                                                               TCharMode mode, TCode lineHeadCode,
                                                               TCode lineTailCode) {
    // The tree and the NFA are scratch: only the DFA outlives this call.
    TREParser parser(text, mode);
    parser.parse();
    const TRE_NFA nfa(parser.tree(), lineHeadCode, lineTailCode);
    return std::make_shared<const TRE_DFA>(nfa, mode);
}

void TLingRegularExpression::setPattern(std::string_view text) {
    // Texts that preprocess to the same key share one entry, while pattern() keeps the text as
    // given.
    std::string key = m_preProcessor.process(text);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].key == key) {
            m_current = i;
            m_pattern.assign(text);
            patternChanged();
            return;
        }
    }
    // Room is made before inserting, so the cache never holds more than 30 entries.
    if (m_entries.size() >= kCacheCapacity) m_entries.pop_back();
    m_entries.insert(m_entries.begin() + 1, {std::move(key), nullptr});
    m_current = 1;
    try {
        m_entries[1].dfa = compile(m_entries[1].key, m_mode, m_lineHeadCode, m_lineTailCode);
    } catch (...) {
        m_entries.erase(m_entries.begin() + 1);
        m_current = 0;
        m_pattern.clear();
        patternChanged();
        throw;
    }
    m_pattern.assign(text);
    patternChanged();
}

}  // namespace corvex
