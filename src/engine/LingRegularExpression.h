#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/REPreProcessor.h"
#include "engine/RETypes.h"
#include "engine/RE_DFA.h"

namespace corvex {

// An engine object: compiles patterns of the dialect into automata and keeps the last
// ones in a small cache, so switching among a few patterns costs a lookup.
//
// The cache holds up to 30 (pattern, automaton) entries. Entry 0 is the empty pattern,
// compiled when the object is created and never evicted. A new pattern is inserted at
// position 1; when the cache is full the last entry goes first, so entries leave in the
// order they came in (using an entry does not move it). The current entry selects the
// automaton every operation uses.
//
// The character mode and the anchor codes are fixed for the object's life: the string
// matcher and plain engines use the default codes 0xFFFD / 0xFFFE, the keyword scanner 10 / 10.
//
// The automaton walk the keyword scanner uses: start(), transition(), accepting(), literal(),
// literalText(), headAnchored(), tailAnchored() answer for the current pattern; dfa() and
// sharedDFA() hand out the automaton itself, whose byteWalk() is the fast table (see
// RE_DFA.h).
class TLingRegularExpression {
  public:
    static constexpr std::size_t kCacheCapacity = 30;

    explicit TLingRegularExpression(TCharMode mode = TCharMode::cmByte,
                                    TCode lineHeadCode = kDefaultLineHeadCode,
                                    TCode lineTailCode = kDefaultLineTailCode);
    virtual ~TLingRegularExpression();
    TLingRegularExpression(const TLingRegularExpression&) = delete;
    TLingRegularExpression& operator=(const TLingRegularExpression&) = delete;

    // Makes the automaton of text current, from the cache or newly compiled. On a syntax
    // error (ERegExpParser) or a pattern past the engine's limits (EPatternTooComplex) the
    // cache is left without the failed entry, the empty pattern is current, pattern() is
    // empty, and the exception passes on.
    void setPattern(std::string_view text);
    // The text last set successfully, exactly as given.
    const std::string& pattern() const { return m_pattern; }

    // Compiles one pattern without any cache: parse, NFA, DFA.
    static std::shared_ptr<const TRE_DFA> compile(std::string_view text, TCharMode mode,
                                                  TCode lineHeadCode, TCode lineTailCode);

    const TRE_DFA& dfa() const { return *m_entries[m_current].dfa; }
    std::shared_ptr<const TRE_DFA> sharedDFA() const { return m_entries[m_current].dfa; }

    TRE_DFA::TState start() const { return dfa().start(); }
    TRE_DFA::TState transition(TRE_DFA::TState state, std::uint32_t code) const {
        return dfa().transition(state, code);
    }
    bool accepting(TRE_DFA::TState state) const { return dfa().accepting(state); }
    bool literal() const { return dfa().literal(); }
    const std::string& literalText() const { return dfa().literalText(); }
    bool headAnchored() const { return dfa().headAnchored(); }
    bool tailAnchored() const { return dfa().tailAnchored(); }

    TCharMode mode() const { return m_mode; }
    TCode lineHeadCode() const { return m_lineHeadCode; }
    TCode lineTailCode() const { return m_lineTailCode; }
    TREPreProcessor& preProcessor() { return m_preProcessor; }
    const TREPreProcessor& preProcessor() const { return m_preProcessor; }

    // The cache as it stands: its keys in list order and the current index.
    std::size_t cacheSize() const { return m_entries.size(); }
    const std::string& cacheKey(std::size_t index) const { return m_entries[index].key; }
    std::size_t currentEntry() const { return m_current; }

  protected:
    // Called whenever the current automaton changed (a new pattern, a cache hit, or the
    // fall-back to the empty pattern after a failed compile).
    virtual void patternChanged() {}

  private:
    struct TEntry {
        std::string key;
        std::shared_ptr<const TRE_DFA> dfa;
    };

    TCharMode m_mode;
    TCode m_lineHeadCode;
    TCode m_lineTailCode;
    TREPreProcessor m_preProcessor;
    std::vector<TEntry> m_entries;
    std::size_t m_current = 0;
    std::string m_pattern;
};

}  // namespace corvex
