// Feeds arbitrary bytes to the tokenizer in both character modes, then to the parser and the
// compiler of one engine (the byte engine or the string matcher, by option bit 3), matches a
// short text with every string operation and walks the byte and scan tables.
// Input layout: byte 0 holds option bits, byte 1 the length of the text taken from the end;
// the bytes between are the pattern.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/LingAWKStr.h"
#include "engine/REScanner.h"
#include "engine/StringMatcher.h"

using namespace corvex;

namespace {

void tokenize(const std::string& pattern, TCharMode mode) {
    TREScanner s(pattern, mode);
    try {
        for (int i = 0; i < 100000; ++i)
            if (s.next().kind == TRETokenKind::tkEnd) break;
    } catch (const ERegExpParser&) {
    }
}

// The dense table must say what the range lists say, on the bytes of the text.
void checkByteTable(const TRE_DFA& d, const std::string& text) {
    const TRE_DFA::TByteWalk w = d.byteWalk();
    TRE_DFA::TState s = d.start();
    for (const char ch : text) {
        const auto b = static_cast<std::uint8_t>(ch);
        const TRE_DFA::TState viaTable = w.state(w.next[w.row(s) + w.byteClass[b]]);
        if (viaTable != d.transition(s, b)) __builtin_trap();
        s = viaTable == TRE_DFA::kNoState ? d.start() : viaTable;
    }
}

// The scan table (restart built in) must give the hits of the plain restart walk.
void checkScanTable(const TRE_DFA& d, const std::string& text) {
    const TRE_DFA::TScanWalk w = d.scanWalk();
    if (!w.next) return;
    TRE_DFA::TState s = TRE_DFA::kNoState;
    std::uint32_t row = TRE_DFA::TScanWalk::kIdle;
    for (const char ch : text) {
        const auto b = static_cast<std::uint8_t>(ch);
        TRE_DFA::TState to = s == TRE_DFA::kNoState ? TRE_DFA::kNoState : d.transition(s, b);
        if (to == TRE_DFA::kNoState) to = d.transition(d.start(), b);
        s = d.accepting(to) ? TRE_DFA::kNoState : to;
        row = w.next[row + w.byteClass[b]];
        if ((row - 1 < w.lastAccepting) != d.accepting(to)) __builtin_trap();
        if (!d.accepting(to) && w.state(row) != to) __builtin_trap();
        if (d.accepting(to)) row = TRE_DFA::TScanWalk::kIdle;
    }
}

template <typename TEngine>
void exercise(TEngine& e, const std::string& pattern, const std::string& text) {
    try {
        e.setPattern(pattern);
    } catch (const ERegExpParser&) {
        return;
    } catch (const EPatternTooComplex&) {
        return;
    }
    checkByteTable(e.dfa(), text);
    checkScanTable(e.dfa(), text);
    const TMatch m = e.match(text);
    if (m && (m.position > text.size() + 1 || m.position - 1 + m.length > text.size()))
        __builtin_trap();
    std::string replaced = text;
    e.replaceAll("<&\\&\\n>", replaced);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t options = data[0];
    const std::size_t textLength = std::min<std::size_t>(data[1] % 64, size - 2);
    const std::string pattern(reinterpret_cast<const char*>(data) + 2, size - 2 - textLength);
    const std::string text(reinterpret_cast<const char*>(data) + size - textLength, textLength);

    tokenize(pattern, TCharMode::cmByte);
    tokenize(pattern, TCharMode::cmDoubleByte);

    // One engine per input (bit 3): building the automaton is most of the work of an input,
    // and over a run both engines see every kind of pattern.
    if (options & 8) {
        const TCode anchor = options & 1 ? 10 : kDefaultLineHeadCode;
        TLingAWKStr bytes(TCharMode::cmByte, anchor, options & 1 ? 10 : kDefaultLineTailCode);
        if (options & 2) bytes.setLineSeparator(mcls_LF);
        exercise(bytes, pattern, text);
        return 0;
    }

    TStringMatcher matcher;
    if (options & 4) matcher.setLineSeparator(mcls_LF);
    exercise(matcher, pattern, text);
    std::string first = text;
    matcher.replaceFirst("[&]", first);
    std::vector<std::string> items;
    matcher.split(text, items);
    return 0;
}
