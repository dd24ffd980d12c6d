#include "engine/ScanPrefilter.h"

#include <algorithm>

#include "engine/CharTable.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace corvex {

namespace {

constexpr TScanCodes makeScanCodes(bool folded) {
    TScanCodes t{};
    for (int b = 0; b < 256; ++b)
        t[b] = folded ? fold(static_cast<std::uint8_t>(b)) : static_cast<std::uint8_t>(b);
    t[0] = t['\t'] = t['\n'] = t['\r'] = ' ';
    return t;
}

constexpr TScanCodes kPlainScanCodes = makeScanCodes(false);
constexpr TScanCodes kFoldedScanCodes = makeScanCodes(true);

// Rough share of each byte in English text, for choosing which needle positions to compare
// first and whether a needle is worth searching for at all.
double englishShare(std::uint8_t b) {
    static constexpr double kLetters[26] = {8.2,  1.5, 2.8, 4.3, 12.7, 2.2,  2.0, 6.1, 7.0,
                                            0.15, 0.8, 4.0, 2.4, 6.7,  7.5,  1.9, 0.1, 6.0,
                                            6.3,  9.1, 2.8, 1.0, 2.4,  0.15, 2.0, 0.07};
    if (b >= 'a' && b <= 'z') return kLetters[b - 'a'] * 0.0078;
    if (b >= 'A' && b <= 'Z') return kLetters[b - 'A'] * 0.0004 + 0.0003;
    if (b == ' ') return 0.16;
    if (b == ',' || b == '.' || b == '\r' || b == '\n') return 0.01;
    if (b >= '0' && b <= '9') return 0.003;
    if (b < 0x80) return 0.0005;
    return 0.0002;
}

struct TGraph {
    std::vector<std::vector<std::uint32_t>> succ;
    std::vector<std::vector<std::uint32_t>> pred;
};

// Dominators by the iterative algorithm over reverse postorder (Cooper, Harvey, Kennedy); the
// result is the chain of nodes every path from root to target passes, root first, target last,
// or empty when target cannot be reached.
std::vector<std::uint32_t> dominatorChain(const TGraph& g, std::uint32_t root,
                                          std::uint32_t target) {
    const std::size_t n = g.succ.size();
    constexpr std::uint32_t kUnset = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> order;  // postorder
    std::vector<std::uint32_t> index(n, kUnset);
    {
        std::vector<std::uint8_t> seen(n, 0);
        std::vector<std::pair<std::uint32_t, std::size_t>> stack{{root, 0}};
        seen[root] = 1;
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            if (next < g.succ[node].size()) {
                const std::uint32_t s = g.succ[node][next++];
                if (!seen[s]) {
                    seen[s] = 1;
                    stack.push_back({s, 0});
                }
            } else {
                index[node] = static_cast<std::uint32_t>(order.size());
                order.push_back(node);
                stack.pop_back();
            }
        }
    }
    if (index[target] == kUnset) return {};
    std::vector<std::uint32_t> idom(n, kUnset);
    idom[root] = root;
    auto intersect = [&](std::uint32_t a, std::uint32_t b) {
        while (a != b) {
            while (index[a] < index[b])
                a = idom[a];
            while (index[b] < index[a])
                b = idom[b];
        }
        return a;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const std::uint32_t node = *it;
            if (node == root) continue;
            std::uint32_t best = kUnset;
            for (const std::uint32_t p : g.pred[node]) {
                if (index[p] == kUnset || idom[p] == kUnset) continue;
                best = best == kUnset ? p : intersect(p, best);
            }
            if (best != idom[node]) {
                idom[node] = best;
                changed = true;
            }
        }
    }
    std::vector<std::uint32_t> chain{target};
    for (std::uint32_t d = target; d != root;) {
        d = idom[d];
        chain.push_back(d);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace

const TScanCodes& scanCodes(bool caseFolding) {
    return caseFolding ? kFoldedScanCodes : kPlainScanCodes;
}

void TScanPrefilter::build(const TRE_DFA& dfa, bool caseFolding, bool evenIfCommon) {
    m_positions.clear();
    m_barrier.fill(false);
    m_needleText.clear();
    m_probeCount = 0;
    m_active = false;
    if (dfa.mode() != TCharMode::cmByte) return;

    const TScanCodes& codes = scanCodes(caseFolding);
    std::array<bool, 256> arrives{};  // codes a scan can hand to the automaton
    for (int b = 0; b < 256; ++b)
        arrives[codes[b]] = true;

    const std::uint32_t states = dfa.stateCount();
    const std::uint32_t sink = states + 1;
    const TRE_DFA::TState start = dfa.start();
    auto usable = [&](const TRE_DFA::TTransition& t) {
        for (std::uint32_t c = t.lo; c <= t.hi && c < 256; ++c)
            if (arrives[c]) return true;
        return false;
    };

    // States an attempt can be in: reachable from the start by codes that arrive.
    std::vector<std::uint8_t> reached(states + 2, 0);
    {
        std::vector<TRE_DFA::TState> work{start};
        reached[start] = 1;
        while (!work.empty()) {
            const TRE_DFA::TState s = work.back();
            work.pop_back();
            for (const auto& t : dfa.transitions(s))
                if (usable(t) && !reached[t.target]) {
                    reached[t.target] = 1;
                    work.push_back(t.target);
                }
        }
    }

    // Barriers: no move from any reachable state.
    {
        const TRE_DFA::TByteWalk walk = dfa.byteWalk();
        std::vector<bool> classFree(walk.classCount, true);
        for (TRE_DFA::TState s = 1; s <= states; ++s) {
            if (!reached[s]) continue;
            for (std::uint32_t k = 0; k < walk.classCount; ++k)
                if (walk.next[walk.row(s) + k] != TRE_DFA::TByteWalk::kDead) classFree[k] = false;
        }
        for (int b = 0; b < 256; ++b)
            m_barrier[b] = b != '\r' && classFree[walk.byteClass[codes[b]]];
    }

    // An attempt is never judged before its first code, so an accepting start state says
    // nothing about what a hit contains.
    if (dfa.accepting(start)) return;

    // The states on some path to acceptance, with the moves between them; the sink stands for
    // "accepted".
    std::vector<std::uint8_t> live(states + 2, 0);
    TGraph g;
    g.succ.resize(states + 2);
    g.pred.resize(states + 2);
    {
        std::vector<std::vector<TRE_DFA::TState>> back(states + 1);
        std::vector<TRE_DFA::TState> work;
        for (TRE_DFA::TState s = 1; s <= states; ++s) {
            if (!reached[s]) continue;
            for (const auto& t : dfa.transitions(s))
                if (usable(t)) back[t.target].push_back(s);
            if (dfa.accepting(s)) {
                live[s] = 1;
                work.push_back(s);
            }
        }
        while (!work.empty()) {
            const TRE_DFA::TState s = work.back();
            work.pop_back();
            for (const TRE_DFA::TState p : back[s])
                if (!live[p]) {
                    live[p] = 1;
                    work.push_back(p);
                }
        }
        for (TRE_DFA::TState s = 1; s <= states; ++s) {
            if (!live[s]) continue;
            for (const auto& t : dfa.transitions(s))
                if (usable(t) && live[t.target]) {
                    g.succ[s].push_back(t.target);
                    g.pred[t.target].push_back(s);
                }
            if (dfa.accepting(s)) {
                g.succ[s].push_back(sink);
                g.pred[sink].push_back(s);
            }
        }
    }
    if (!live[start]) return;
    const std::vector<std::uint32_t> chain = dominatorChain(g, start, sink);

    // A link of the chain adds a needle position when the state is not accepting and every move
    // towards acceptance leaves it by a few codes, none of them a space. When all those moves go
    // to the next link the needle can go on; when they go to several states, the position ends
    // it (the codes are still consumed by every accepted attempt, but what follows differs).
    std::vector<std::array<bool, 256>> run;
    std::vector<std::array<bool, 256>> best;
    std::string runText;
    std::string bestText;
    for (std::size_t i = 0; i + 2 < chain.size(); ++i) {
        const TRE_DFA::TState s = chain[i];
        const TRE_DFA::TState next = chain[i + 1];
        std::array<bool, 256> bytes{};
        int codeCount = 0;
        std::string text;
        bool ok = !dfa.accepting(s);
        bool allToNext = true;
        for (const auto& t : dfa.transitions(s)) {
            if (!ok) break;
            if (!usable(t) || !live[t.target]) continue;
            if (t.target != next) allToNext = false;
            for (std::uint32_t c = t.lo; c <= t.hi && c < 256; ++c) {
                if (!arrives[c]) continue;
                if (c == ' ' || ++codeCount > kMaxCodesPerPosition) {
                    ok = false;
                    break;
                }
                text += static_cast<char>(c);
                for (int b = 0; b < 256; ++b)
                    if (codes[b] == c && b != 0 && b != '\t' && b != '\n' && b != '\r')
                        bytes[b] = true;
            }
        }
        if (ok && codeCount > 0) {
            run.push_back(bytes);
            runText += codeCount == 1 ? text : "[" + text + "]";
            if (run.size() > best.size()) {
                best = run;
                bestText = runText;
            }
        }
        if (!ok || codeCount == 0 || !allToNext) {
            run.clear();
            runText.clear();
        }
    }
    if (best.empty()) return;
    m_positions = std::move(best);
    m_needleText = std::move(bestText);

    // The two rarest positions that can be compared sixteen bytes at a time.
    struct TChoice {
        int offset;
        double share;
        TProbe probe;
    };
    std::vector<TChoice> choices;
    for (int j = 0; j < needleLength(); ++j) {
        std::vector<std::uint8_t> members;
        double share = 0;
        for (int b = 0; b < 256; ++b)
            if (m_positions[j][b]) {
                members.push_back(static_cast<std::uint8_t>(b));
                share += englishShare(static_cast<std::uint8_t>(b));
            }
        // Compared as they are, or as pairs of cases: (byte | 0x20) is one of the values exactly
        // when the set holds both cases of each value.
        TProbe probe;
        probe.offset = j;
        std::vector<std::uint8_t> folded;
        for (const std::uint8_t m : members)
            if (std::find(folded.begin(), folded.end(), m | 0x20) == folded.end())
                folded.push_back(static_cast<std::uint8_t>(m | 0x20));
        bool pairs = folded.size() * 2 == members.size();
        for (const std::uint8_t f : folded)
            pairs = pairs && m_positions[j][f] && m_positions[j][f & ~0x20];
        if (pairs && folded.size() <= 3 && folded.size() < members.size()) {
            probe.orMask = 0x20;
            probe.count = static_cast<std::uint8_t>(folded.size());
            std::copy(folded.begin(), folded.end(), probe.v);
        } else if (members.size() <= 3) {
            probe.count = static_cast<std::uint8_t>(members.size());
            std::copy(members.begin(), members.end(), probe.v);
        } else {
            continue;
        }
        choices.push_back({j, share, probe});
    }
    if (choices.empty()) return;
    std::sort(choices.begin(), choices.end(),
              [](const TChoice& a, const TChoice& b) { return a.share < b.share; });
    // Two bytes of one UTF-8 character (a position of bytes above 0x7F, then positions of
    // continuation bytes only) come together: comparing both finds no fewer candidates than one
    // of them, so the second probe is taken from another character. ("zéphyr" in UTF-8 text
    // compares "é"'s lead byte and "z", not both bytes of "é", which French text is full of.)
    auto onlyBytes = [&](int j, int lo, int hi) {
        for (int b = 0; b < 256; ++b)
            if (m_positions[static_cast<std::size_t>(j)][b] && (b < lo || b > hi)) return false;
        return true;
    };
    auto sameCharacter = [&](int a, int b) {
        const int first = std::min(a, b);
        const int last = std::max(a, b);
        if (!onlyBytes(first, 0x80, 0xFF)) return false;
        for (int j = first + 1; j <= last; ++j)
            if (!onlyBytes(j, 0x80, 0xBF)) return false;
        return true;
    };
    m_probes[0] = choices[0].probe;
    m_probeCount = 1;
    double candidates = choices[0].share;
    for (std::size_t k = 1; k < choices.size(); ++k) {
        if (sameCharacter(choices[0].offset, choices[k].offset)) continue;
        m_probes[1] = choices[k].probe;
        m_probeCount = 2;
        candidates *= choices[k].share;
        break;
    }
    // A candidate every fifty bytes or more often costs more than walking.
    m_active = (candidates < 0.02 || evenIfCommon) && barrierCount() > 0;
}

int TScanPrefilter::barrierCount() const {
    return static_cast<int>(std::count(m_barrier.begin(), m_barrier.end(), true));
}

bool TScanPrefilter::matchesAt(const std::uint8_t* w, int q) const {
    const int n = needleLength();
    for (int j = 0; j < n; ++j)
        if (!m_positions[j][w[q + j]]) return false;
    return true;
}

#if defined(__SSE2__)
namespace {

inline __m128i probeMask(__m128i v, std::uint8_t orMask, std::uint8_t count,
                         const std::uint8_t* values) {
    if (orMask) v = _mm_or_si128(v, _mm_set1_epi8(static_cast<char>(orMask)));
    __m128i hit = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(values[0])));
    if (count > 1)
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(values[1]))));
    if (count > 2)
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(values[2]))));
    return hit;
}

}  // namespace
#endif

#if defined(__x86_64__)
namespace {

// The first q in [from, lastStart - 31] at which both probes find their values, thirty-two
// candidate starts a step, or the first start not looked at (every load stays within the
// needle's own bytes).
struct TProbeValues {
    int offset;
    std::uint8_t orMask;
    std::uint8_t count;
    const std::uint8_t* v;
};

__attribute__((target("avx2"))) int probeCandidateAvx2(const std::uint8_t* w, int from,
                                                       int lastStart, const TProbeValues& a,
                                                       const TProbeValues& b) {
    // A value repeated in place of one the probe lacks compares the same: no harm.
    const auto value = [](const TProbeValues& p, int k) {
        return static_cast<char>(p.v[k < p.count ? k : 0]);
    };
    const __m256i aOr = _mm256_set1_epi8(static_cast<char>(a.orMask));
    const __m256i bOr = _mm256_set1_epi8(static_cast<char>(b.orMask));
    const __m256i a0 = _mm256_set1_epi8(value(a, 0));
    const __m256i a1 = _mm256_set1_epi8(value(a, 1));
    const __m256i a2 = _mm256_set1_epi8(value(a, 2));
    const __m256i b0 = _mm256_set1_epi8(value(b, 0));
    const __m256i b1 = _mm256_set1_epi8(value(b, 1));
    const __m256i b2 = _mm256_set1_epi8(value(b, 2));
    int q = from;
    for (; q + 31 <= lastStart; q += 32) {
        const __m256i va = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + q + a.offset)), aOr);
        const __m256i vb = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + q + b.offset)), bOr);
        const __m256i hitA = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(va, a0), _mm256_cmpeq_epi8(va, a1)),
            _mm256_cmpeq_epi8(va, a2));
        const __m256i hitB = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(vb, b0), _mm256_cmpeq_epi8(vb, b1)),
            _mm256_cmpeq_epi8(vb, b2));
        const auto mask =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(hitA, hitB)));
        if (mask) return q + __builtin_ctz(mask);
    }
    return q;
}

}  // namespace
#endif

int TScanPrefilter::findNeedle(const std::uint8_t* w, int from, int lastStart) const {
    int q = from;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && m_probeCount > 0) {
        const TProbe& pa = m_probes[0];
        const TProbe& pb = m_probes[m_probeCount - 1];
        const TProbeValues a{pa.offset, pa.orMask, pa.count, pa.v};
        const TProbeValues b{pb.offset, pb.orMask, pb.count, pb.v};
        // Candidates until fewer than thirty-two starts are left; the rest below.
        for (;;) {
            const int at = probeCandidateAvx2(w, q, lastStart, a, b);
            if (at + 31 > lastStart) {
                q = at;
                break;
            }
            if (matchesAt(w, at)) return at;
            q = at + 1;
        }
    }
#endif
#if defined(__SSE2__)
    if (m_probeCount > 0) {
        const TProbe& a = m_probes[0];
        const TProbe& b = m_probes[m_probeCount - 1];
        // Sixteen candidate starts a step; every load stays within the needle's own bytes.
        for (; q + 15 <= lastStart; q += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + q + a.offset));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + q + b.offset));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                probeMask(va, a.orMask, a.count, a.v), probeMask(vb, b.orMask, b.count, b.v))));
            while (mask) {
                const int at = q + __builtin_ctz(mask);
                if (matchesAt(w, at)) return at;
                mask &= mask - 1;
            }
        }
    }
#endif
    for (; q <= lastStart; ++q)
        if (matchesAt(w, q)) return q;
    return lastStart + 1;
}

}  // namespace corvex
