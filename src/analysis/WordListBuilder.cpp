#include "analysis/WordListBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/WordTally.h"
#include "common/TextCodec.h"
#include "common/UnicodeTables.h"
#include "common/Utf8.h"
#include "engine/CharTable.h"

namespace corvex {

namespace {

#if defined(__SSE2__)
// The bytes of v in [lo, hi]: the range moved to begin at -128, then one signed compare.
__m128i inRange(__m128i v, int lo, int hi) {
    const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
    return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + hi - lo + 1)));
}
#endif

// Bit i set when p[i] is a word byte, for i < length (at most 64); the other bits are 0.
std::uint64_t wordMask(const std::uint8_t* p, std::size_t length) {
    std::uint64_t mask = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Digits, A-Z, the grave accent and a-z, and 0xC0-0xFF but for 0xD7 and 0xF7.
    for (; i + 16 <= length; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i word =
            _mm_or_si128(_mm_or_si128(inRange(v, 0x30, 0x39), inRange(v, 0x41, 0x5A)),
                         _mm_or_si128(inRange(v, 0x60, 0x7A), inRange(v, 0xC0, 0xFF)));
        const __m128i notWord =
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xD7))),
                         _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xF7))));
        const auto bits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(notWord, word)));
        mask |= static_cast<std::uint64_t>(bits) << i;
    }
#endif
    for (; i < length; ++i)
        mask |= static_cast<std::uint64_t>(isWordChar(p[i])) << i;
    return mask;
}

// Words are counted in batches: a batch is hashed and its slots prefetched before the first
// word of it is looked up, so the cache misses of a batch overlap instead of queueing.
class TWordBatch {
  protected:
    explicit TWordBatch(TWordTally& tally) : m_tally(tally) {}

    void push(std::string_view w) {
        m_batch[m_batchSize] = {w, TWordTally::hash(w)};
        if (++m_batchSize == kBatch) flush();
    }
    void flush() {
        for (std::size_t i = 0; i < m_batchSize; ++i)
            m_tally.prefetch(m_batch[i].hash);
        for (std::size_t i = 0; i < m_batchSize; ++i)
            m_tally.add(m_batch[i].word, m_batch[i].hash, 1);
        m_batchSize = 0;
    }

    // The words one step of at most 64 bytes from `base` starts and ends, by the mask of its
    // word bytes (bit i for base[i]; bits past `length` are 0, which ends no word: it goes on in
    // the next step). `carry` says whether the byte before the step was a word byte and becomes
    // that of the step's last byte; `inWord` and `start` hold a word open across steps. Every
    // word that ends is pushed as `makeWord(start, end)` gives it.
    template <typename TMakeWord>
    void stepWords(const std::uint8_t* base, std::size_t length, std::uint64_t mask,
                   std::uint64_t& carry, bool& inWord, const std::uint8_t*& start,
                   TMakeWord makeWord) {
        const std::uint64_t previous = (mask << 1) | carry;
        std::uint64_t starts = mask & ~previous;
        std::uint64_t ends = ~mask & previous;
        if (length < 64) ends &= (std::uint64_t{1} << length) - 1;
        carry = mask >> 63;
        while (true) {
            if (!inWord) {
                if (starts == 0) break;
                start = base + __builtin_ctzll(starts);
                starts &= starts - 1;
                inWord = true;
            } else {
                if (ends == 0) break;
                const std::uint8_t* wordEnd = base + __builtin_ctzll(ends);
                ends &= ends - 1;
                inWord = false;
                push(makeWord(start, wordEnd));
            }
        }
    }

    TWordTally& m_tally;

  private:
    static constexpr std::size_t kBatch = 16;
    struct TWord {
        std::string_view word;
        std::uint64_t hash;
    };
    TWord m_batch[kBatch];
    std::size_t m_batchSize = 0;
};

// The words of a file by the byte rule (Latin-1, and Shift-JIS, whose words the collocates cut
// by the same rule), block by block. A word still open at the end of a block waits in
// `m_pending` (at most kMaxWordBytes of it) for the next block; the rest of a longer word is
// skipped.
class TWordScan : TWordBatch {
  public:
    explicit TWordScan(TWordTally& tally) : TWordBatch(tally) {}

    void block(const std::uint8_t* p, const std::uint8_t* end) {
        if (m_inWord) {
            const std::uint8_t* q = p;
            while (q < end && isWordChar(*q))
                ++q;
            keepPending(p, q);
            p = q;
            if (p == end) return;
            m_tally.add(m_pending);
            m_pending.clear();
            m_inWord = false;
        }
        // Word starts and ends come from a mask of the word bytes, 64 at a time, so the loop
        // branches per word instead of per byte. The byte before `p` is no word byte here.
        const std::uint8_t* start = p;
        bool inWord = false;
        std::uint64_t carry = 0;  // the last byte of the previous 64 is a word byte
        for (const std::uint8_t* base = p; base < end; base += 64) {
            const auto length = static_cast<std::size_t>(std::min<std::ptrdiff_t>(64, end - base));
            stepWords(base, length, wordMask(base, length), carry, inWord, start, word);
        }
        if (inWord) {
            m_inWord = true;
            keepPending(start, end);
        }
        // The batch points into the block, which the next read overwrites.
        flush();
    }

    // The end of the file ends an open word.
    void finish() {
        if (m_inWord) m_tally.add(m_pending);
        m_pending.clear();
        m_inWord = false;
    }

  private:
    static std::string_view word(const std::uint8_t* start, const std::uint8_t* end) {
        const auto length =
            std::min(static_cast<std::size_t>(end - start), TCorpusWordList::kMaxWordBytes);
        return {reinterpret_cast<const char*>(start), length};
    }
    void keepPending(const std::uint8_t* start, const std::uint8_t* end) {
        const std::size_t room = TCorpusWordList::kMaxWordBytes - m_pending.size();
        const auto n = std::min(static_cast<std::size_t>(end - start), room);
        m_pending.append(reinterpret_cast<const char*>(start), n);
    }

    std::string m_pending;
    bool m_inWord = false;
};

// Bit i set when p[i] is an ASCII word byte (a digit or a letter), for i < length (at most 64);
// `high` gets the bits of the bytes above 0x7F, which only a decoder can tell.
std::uint64_t asciiWordMask(const std::uint8_t* p, std::size_t length, std::uint64_t& high) {
    std::uint64_t mask = 0;
    high = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= length; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i word = _mm_or_si128(
            _mm_or_si128(inRange(v, 0x30, 0x39), inRange(v, 0x41, 0x5A)), inRange(v, 0x61, 0x7A));
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(word)))
                << i;
        high |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v))) << i;
    }
#endif
    for (; i < length; ++i) {
        const std::uint8_t b = p[i];
        const bool word = (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
        mask |= static_cast<std::uint64_t>(word) << i;
        high |= static_cast<std::uint64_t>(b >> 7) << i;
    }
    return mask;
}

// Bits [from, from + n) of a 64-bit mask, those past bit 63 left out.
std::uint64_t bitRun(unsigned from, unsigned n) {
    const std::uint64_t run = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    return from >= 64 ? 0 : run << from;
}

// The words of a UTF-8 file, block by block: a word is a run of letters, marks and digits of any
// script (unicode::isWord); every other character, and every byte that is part of no well-formed
// sequence, ends one. ASCII goes 64 bytes a step by a mask as in the byte rule; a step that holds
// bytes above 0x7F decodes those sequences and sets the bits of the word characters among them.
//
// A sequence that a block ends inside waits in `m_split` for the bytes the next block begins
// with, so a character is never cut in two: it continues the pending word, starts one or ends
// one once it is whole. A word longer than kMaxWordBytes is cut at the last character boundary
// within them.
class TUtf8WordScan : TWordBatch {
  public:
    explicit TUtf8WordScan(TWordTally& tally) : TWordBatch(tally) {}

    void block(const std::uint8_t* p, const std::uint8_t* end) {
        p = completeSplit(p, end);
        if (m_splitLength > 0) return;  // the block was all of that character, still not whole
        // A character the block ends inside waits for the next block.
        const std::uint8_t* stop = splitStart(p, end);
        if (m_inWord) p = continueWord(p, stop, end);
        if (!m_inWord) scan(p, stop, end);
        m_splitLength = static_cast<int>(end - stop);
        std::copy(stop, end, m_split);
        // The batch points into the block, which the next read overwrites.
        flush();
    }

    // The end of the file ends an open word; a character cut off by it is no character.
    void finish() {
        m_splitLength = 0;
        endWord();
    }

  private:
    static bool isAsciiWord(std::uint8_t b) {
        return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
    }
    static std::string_view cut(std::string_view w) {
        return utf8Prefix(w, TCorpusWordList::kMaxWordBytes);
    }

    // Takes bytes from the block until the sequence in `m_split` is whole or turns out to be
    // none; gives where the block goes on.
    const std::uint8_t* completeSplit(const std::uint8_t* p, const std::uint8_t* end) {
        while (m_splitLength > 0 && p < end) {
            m_split[m_splitLength++] = *p++;
            const int n = utf8SequenceAt(m_split, static_cast<std::size_t>(m_splitLength));
            if (n < 0) continue;
            if (n > 0) {
                const char32_t cp = decodeUtf8(m_split, static_cast<std::size_t>(n)).cp;
                if (unicode::isWord(cp)) {
                    if (!m_inWord) m_pending.clear();
                    m_inWord = true;
                    keepPending(m_split, m_split + n);
                } else {
                    endWord();
                }
            } else {
                // The byte just taken breaks the sequence: the bytes before it are no character
                // (delimiters), and it is read again as the block's own.
                --p;
                endWord();
            }
            m_splitLength = 0;
        }
        return p;
    }

    // Where a sequence begins that [p, end) holds only the start of, else end.
    static const std::uint8_t* splitStart(const std::uint8_t* p, const std::uint8_t* end) {
        for (std::ptrdiff_t back = 1; back <= 3 && end - back >= p; ++back) {
            const std::uint8_t b = end[-back];
            if (b < 0x80) break;
            if (b >= 0xC0) {
                if (utf8SequenceAt(end - back, static_cast<std::size_t>(back)) < 0)
                    return end - back;
                break;
            }
        }
        return end;
    }

    // The word open at the start of the block goes on over its word characters; gives the first
    // character after them.
    const std::uint8_t* continueWord(const std::uint8_t* p, const std::uint8_t* stop,
                                     const std::uint8_t* end) {
        const std::uint8_t* q = p;
        while (q < stop) {
            if (*q < 0x80) {
                if (!isAsciiWord(*q)) break;
                ++q;
                continue;
            }
            const TUtf8Char c = decodeUtf8(q, static_cast<std::size_t>(end - q));
            if (c.length == 1 || !unicode::isWord(c.cp)) break;
            q += c.length;
        }
        keepPending(p, q);
        if (q < stop) endWord();
        return q;
    }

    // The words of [p, stop), where p begins a character that is no word character (or is
    // stop); a word still open at stop waits in m_pending. Sequences are decoded with the bytes
    // up to `end`, so a sequence broken by a lead byte at stop reads as none.
    void scan(const std::uint8_t* p, const std::uint8_t* stop, const std::uint8_t* end) {
        const std::uint8_t* start = p;
        bool inWord = false;
        std::uint64_t carry = 0;  // the last byte of the previous 64 is part of a word
        std::uint64_t spill = 0;  // bytes of the previous 64's last character in these 64
        std::uint64_t spillWord = 0;
        for (const std::uint8_t* base = p; base < stop; base += 64) {
            const auto length = static_cast<std::size_t>(std::min<std::ptrdiff_t>(64, stop - base));
            std::uint64_t high = 0;
            std::uint64_t mask = asciiWordMask(base, length, high) | spillWord;
            high &= ~spill;
            spill = spillWord = 0;
            while (high != 0) {
                const auto i = static_cast<unsigned>(__builtin_ctzll(high));
                const TUtf8Char c = decodeUtf8(base + i, static_cast<std::size_t>(end - base) - i);
                const auto n = static_cast<unsigned>(c.length);
                const std::uint64_t bits = bitRun(i, n);
                high &= ~bits;
                if (n == 1) continue;  // part of no character: a delimiter
                const bool word = unicode::isWord(c.cp);
                if (word) mask |= bits;
                if (i + n > 64) {
                    spill = bitRun(0, i + n - 64);
                    if (word) spillWord = spill;
                }
            }
            stepWords(base, length, mask, carry, inWord, start,
                      [](const std::uint8_t* from, const std::uint8_t* to) {
                          return cut({reinterpret_cast<const char*>(from),
                                      static_cast<std::size_t>(to - from)});
                      });
        }
        if (inWord) {
            m_inWord = true;
            m_pending.clear();
            keepPending(start, stop);
        }
    }

    // Keeps up to three bytes beyond kMaxWordBytes, so that the cut at the end finds every
    // character that begins within them whole.
    void keepPending(const std::uint8_t* start, const std::uint8_t* end) {
        const std::size_t room = TCorpusWordList::kMaxWordBytes + 3 - m_pending.size();
        const auto n = std::min(static_cast<std::size_t>(end - start), room);
        m_pending.append(reinterpret_cast<const char*>(start), n);
    }
    void endWord() {
        if (m_inWord) m_tally.add(cut(m_pending));
        m_pending.clear();
        m_inWord = false;
    }

    std::string m_pending;
    bool m_inWord = false;
    std::uint8_t m_split[4] = {};
    int m_splitLength = 0;
};

// The words of a file by the linguistic rule (TWordCutter), block by block.
class TRuleWordScan {
  public:
    TRuleWordScan(TWordTally& tally, const TWordCutter& cutter)
        : m_tally(tally), m_stream(cutter) {}

    void block(const std::uint8_t* p, const std::uint8_t* end) {
        m_stream.block({reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)},
                       [this](std::string_view w) { m_tally.add(w); });
    }
    void finish() {
        m_stream.finish([this](std::string_view w) { m_tally.add(w); });
    }

  private:
    TWordTally& m_tally;
    TWordStream m_stream;
};

// The words of a Shift-JIS file, block by block: a word is a run of characters, taken whole,
// that are letters or digits (isJapaneseWordChar). A lead byte that ends a block waits for the
// byte the next block begins with. A word longer than kMaxWordBytes is cut at the last
// character boundary within them.
class TShiftJisWordScan : TWordBatch {
  public:
    explicit TShiftJisWordScan(TWordTally& tally) : TWordBatch(tally) {}

    void block(const std::uint8_t* p, const std::uint8_t* end) {
        if (m_leadWaits) {
            if (p == end) return;
            m_leadWaits = false;
            if (isShiftJisTrail(*p)) {
                const std::uint8_t pair[2] = {m_lead, *p++};
                character(pair, 2);
            } else {
                character(&m_lead, 1);  // no trail byte follows: the lead byte stands alone
            }
        }
        const std::uint8_t* start = nullptr;  // a word that begins in this block
        const std::uint8_t* q = p;
        while (q < end) {
            const std::uint8_t b = *q;
            std::uint16_t code = b;
            std::size_t n = 1;
            if (isShiftJisLead(b)) {
                if (q + 1 == end) break;  // the rest of the character is in the next block
                if (isShiftJisTrail(q[1])) {
                    code = static_cast<std::uint16_t>(b << 8 | q[1]);
                    n = 2;
                }
            }
            if (isJapaneseWordChar(code)) {
                if (!m_inWord && start == nullptr) start = q;
            } else if (m_inWord) {
                keepPending(p, q);
                endWord();
            } else if (start != nullptr) {
                push(cut(
                    {reinterpret_cast<const char*>(start), static_cast<std::size_t>(q - start)}));
                start = nullptr;
            }
            q += n;
        }
        if (m_inWord) {
            keepPending(p, q);
        } else if (start != nullptr) {
            m_inWord = true;
            m_pending.clear();
            keepPending(start, q);
        }
        if (q < end) {
            m_leadWaits = true;
            m_lead = *q;
        }
        // The batch points into the block, which the next read overwrites.
        flush();
    }

    // The end of the file ends an open word; a lead byte cut off by it is a character alone.
    void finish() {
        if (m_leadWaits) {
            m_leadWaits = false;
            character(&m_lead, 1);
        }
        endWord();
    }

  private:
    static std::string_view cut(std::string_view w) {
        return cutAtCharBoundary(w, TCorpusWordList::kMaxWordBytes, TTextEncoding::ShiftJIS);
    }
    // One character met outside the block loop (a pair split by the block boundary).
    void character(const std::uint8_t* bytes, std::size_t n) {
        const std::uint16_t code =
            n == 2 ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]) : bytes[0];
        if (isJapaneseWordChar(code)) {
            if (!m_inWord) m_pending.clear();
            m_inWord = true;
            keepPending(bytes, bytes + n);
        } else {
            endWord();
        }
    }
    // Keeps one byte beyond kMaxWordBytes, so that the cut at the end finds a character that
    // begins within them whole.
    void keepPending(const std::uint8_t* start, const std::uint8_t* end) {
        const std::size_t room = TCorpusWordList::kMaxWordBytes + 1 - m_pending.size();
        const auto n = std::min(static_cast<std::size_t>(end - start), room);
        m_pending.append(reinterpret_cast<const char*>(start), n);
    }
    void endWord() {
        if (m_inWord) m_tally.add(cut(m_pending));
        m_pending.clear();
        m_inWord = false;
    }

    std::string m_pending;
    bool m_inWord = false;
    bool m_leadWaits = false;
    std::uint8_t m_lead = 0;
};

bool hasHighByte(const char* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (_mm_movemask_epi8(any) != 0) return true;
#endif
    unsigned char rest = 0;
    for (; i < n; ++i)
        rest |= static_cast<unsigned char>(p[i]);
    return rest >= 0x80;
}

// The scan of one file by the word rule of its encoding; under Auto a file is read as Shift-JIS
// when its first block reads so.
class TFileWordScan {
  public:
    TFileWordScan(TWordTally& tally, TTextEncoding encoding)
        : m_bytes(tally), m_shiftJis(tally), m_utf8(tally), m_encoding(encoding) {}

    // The first block: its reading decides an Auto file.
    void first(bool readsAsShiftJis) {
        m_rule = m_encoding == TTextEncoding::Auto
                     ? (readsAsShiftJis ? TTextEncoding::ShiftJIS : TTextEncoding::Latin1)
                     : m_encoding;
    }
    void block(const std::uint8_t* p, const std::uint8_t* end) {
        switch (m_rule) {
            case TTextEncoding::Utf8:
                m_utf8.block(p, end);
                break;
            case TTextEncoding::ShiftJIS:
                m_shiftJis.block(p, end);
                break;
            default:
                m_bytes.block(p, end);
        }
    }
    void finish() {
        m_bytes.finish();
        m_shiftJis.finish();
        m_utf8.finish();
    }

  private:
    TWordScan m_bytes;
    TShiftJisWordScan m_shiftJis;
    TUtf8WordScan m_utf8;
    TTextEncoding m_encoding;
    TTextEncoding m_rule = TTextEncoding::Latin1;
};

// What one worker gathers besides its tally.
struct TWorkerCounts {
    std::int64_t shiftJisFiles = 0;
    std::int64_t otherHighFiles = 0;
};

class TFileDescriptor {
  public:
    explicit TFileDescriptor(int fd) : m_fd(fd) {}
    ~TFileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

}  // namespace

TWordListBuilder::TWordListBuilder(int threads) : m_threads(threads > 0 ? threads : coreCount()) {}

int TWordListBuilder::coreCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

void TWordListBuilder::countText(std::string_view text, TWordTally& tally, TTextEncoding encoding) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    if (encoding == TTextEncoding::Utf8) {
        TUtf8WordScan scan(tally);
        scan.block(p, p + text.size());
        scan.finish();
    } else if (encoding == TTextEncoding::ShiftJIS ||
               (encoding == TTextEncoding::Auto && looksLikeShiftJis(text))) {
        TShiftJisWordScan scan(tally);
        scan.block(p, p + text.size());
        scan.finish();
    } else {
        TWordScan scan(tally);
        scan.block(p, p + text.size());
        scan.finish();
    }
}

TWordListOutcome TWordListBuilder::build(const std::vector<std::string>& paths) {
    const std::size_t fileCount = paths.size();
    const int workers =
        static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(m_threads, fileCount)));

    std::vector<TFileStamp> stamps(fileCount);
    std::vector<TWordTally> tallies(static_cast<std::size_t>(workers));
    std::vector<TWorkerCounts> counts(static_cast<std::size_t>(workers));
    std::atomic<std::size_t> next{0};
    std::atomic<std::int64_t> filesDone{0};
    std::atomic<std::int64_t> bytesRead{0};
    std::atomic<std::int64_t> unreadable{0};
    std::atomic<bool> failed{false};
    const std::atomic<bool>* cancel = m_cancel;
    auto stopped = [&] {
        return failed.load(std::memory_order_relaxed) ||
               (cancel != nullptr && cancel->load(std::memory_order_relaxed));
    };

    std::mutex mutex;
    std::condition_variable done;
    int running = workers;
    std::exception_ptr failure;
    const std::size_t blockSize = m_blockSize;
    const bool utf8 = m_encoding == TTextEncoding::Utf8;
    const TWordCutter cutter(m_rule, m_encoding);
    const TTextEncoding encoding = m_encoding;

    auto countFile = [&](std::size_t index, std::vector<char>& block, TWordTally& tally,
                         TWorkerCounts& mine) {
        const std::string& path = paths[index];
        TFileStamp& stamp = stamps[index];
        stamp.path = path;
        TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            unreadable.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        // Stamped before the read: a file changed while it is read stamps older than it is, so
        // the next check makes the list again.
        stamp.size = static_cast<std::int64_t>(st.st_size);
        stamp.modified =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        auto readBlocks = [&](auto& scan) {
            bool first = true;
            while (!stopped()) {
                const ssize_t got = ::read(fd.get(), block.data(), block.size());
                if (got == 0) break;
                if (got < 0) {
                    if (errno == EINTR) continue;
                    // The words read so far stay counted; the stamp says "unreadable", so the list
                    // is made again once the file reads.
                    stamp.size = -1;
                    stamp.modified = 0;
                    unreadable.fetch_add(1, std::memory_order_relaxed);
                    break;
                }
                const auto n = static_cast<std::size_t>(got);
                if (first) {
                    bool shiftJis = false;
                    if (hasHighByte(block.data(), n)) {
                        // A block that stops inside the file may cut a double-byte character;
                        // the sample ends at its last line end instead.
                        std::string_view sample(block.data(), n);
                        if (n == block.size()) {
                            const auto lf = sample.rfind('\n');
                            if (lf != std::string_view::npos) sample = sample.substr(0, lf + 1);
                        }
                        shiftJis = looksLikeShiftJis(sample);
                        (shiftJis ? mine.shiftJisFiles : mine.otherHighFiles) += 1;
                    }
                    if constexpr (requires { scan.first(shiftJis); }) scan.first(shiftJis);
                }
                first = false;
                const auto* p = reinterpret_cast<const std::uint8_t*>(block.data());
                scan.block(p, p + n);
                bytesRead.fetch_add(got, std::memory_order_relaxed);
            }
            scan.finish();
        };
        if (m_rule == TWordRule::Linguistic) {
            TRuleWordScan scan(tally, cutter);
            readBlocks(scan);
        } else {
            TFileWordScan scan(tally, encoding);
            readBlocks(scan);
        }
    };

    auto work = [&](std::size_t w) {
        try {
            std::vector<char> block(blockSize);
            while (!stopped()) {
                const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
                if (i >= fileCount) break;
                countFile(i, block, tallies[w], counts[w]);
                filesDone.fetch_add(1, std::memory_order_relaxed);
            }
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            failed = true;
        }
        std::lock_guard lock(mutex);
        --running;
        done.notify_all();
    };

    auto report = [&] {
        if (m_observer == nullptr) return;
        TWordListProgress p;
        p.filesDone = filesDone.load();
        p.fileCount = static_cast<std::int64_t>(fileCount);
        p.bytesRead = bytesRead.load();
        m_observer->progress(p);
    };

    {
        std::vector<std::jthread> threads;
        threads.reserve(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w)
            threads.emplace_back(work, static_cast<std::size_t>(w));
        std::unique_lock lock(mutex);
        while (running > 0) {
            if (done.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; }))
                break;
            lock.unlock();
            report();
            lock.lock();
        }
    }  // the workers are joined here
    if (failure) std::rethrow_exception(failure);
    report();

    TWordListOutcome outcome;
    outcome.unreadable = unreadable.load();
    outcome.bytes = bytesRead.load();
    if (cancel != nullptr && cancel->load()) {
        outcome.cancelled = true;
        return outcome;
    }
    TWordTally& all = tallies.front();
    for (std::size_t w = 1; w < tallies.size(); ++w)
        all.merge(tallies[w]);
    TStampedWordList stamped;
    stamped.list = TCorpusWordList(all);
    stamped.list.utf8 = utf8;
    stamped.list.shiftJisWords = countsShiftJisWords();
    for (const TWorkerCounts& c : counts) {
        stamped.list.shiftJisFiles += c.shiftJisFiles;
        stamped.list.otherHighFiles += c.otherHighFiles;
    }
    stamped.files = std::move(stamps);
    outcome.list = std::move(stamped);
    return outcome;
}

}  // namespace corvex
