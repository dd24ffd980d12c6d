#include "common/TsvField.h"

#include "common/CorpusText.h"

namespace corvex {

namespace {

// The escape of a byte that needs one ('t' for a TAB), or 0.
char escapeOf(char c) {
    switch (c) {
        case '\\':
            return '\\';
        case '\t':
            return 't';
        case '\r':
            return 'r';
        case '\n':
            return 'n';
        default:
            return 0;
    }
}

// The bytes of a value as tsvField writes them, one at a time.
class TEscapedBytes {
  public:
    TEscapedBytes(std::string_view value, TTextEncoding encoding)
        : m_value(value), m_shiftJis(encoding == TTextEncoding::ShiftJIS) {}

    // The next byte (0..255), or -1 at the end.
    int next() {
        if (m_pending != 0) {
            const char c = m_pending;
            m_pending = 0;
            return static_cast<unsigned char>(c);
        }
        if (m_i >= m_value.size()) return -1;
        const char c = m_value[m_i++];
        if (m_trail) {
            m_trail = false;
            return static_cast<unsigned char>(c);
        }
        const auto b = static_cast<unsigned char>(c);
        if (m_shiftJis && charLength(m_value, m_i - 1, TTextEncoding::ShiftJIS) == 2) {
            m_trail = true;
            return b;
        }
        if (const char e = escapeOf(c)) {
            m_pending = e;
            return '\\';
        }
        return b;
    }

  private:
    std::string_view m_value;
    bool m_shiftJis;
    std::size_t m_i = 0;
    char m_pending = 0;
    bool m_trail = false;
};

}  // namespace

void appendTsvField(std::string& out, std::string_view value, TTextEncoding encoding) {
    const bool shiftJis = encoding == TTextEncoding::ShiftJIS;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A lead byte and its trail are one character; a lead byte before a byte that can be no
        // trail (a TAB, an LF) stands alone, and that byte is escaped as any other.
        if (shiftJis && charLength(value, i, TTextEncoding::ShiftJIS) == 2) {
            out += c;
            out += value[++i];
            continue;
        }
        if (const char e = escapeOf(c)) {
            out += '\\';
            out += e;
        } else {
            out += c;
        }
    }
}

std::string tsvField(std::string_view value, TTextEncoding encoding) {
    std::string out;
    out.reserve(value.size());
    appendTsvField(out, value, encoding);
    return out;
}

int compareTsvFields(std::string_view a, std::string_view b, TTextEncoding encoding) {
    TEscapedBytes x(a, encoding), y(b, encoding);
    for (;;) {
        const int p = x.next(), q = y.next();
        if (p != q) return p < q ? -1 : 1;
        if (p < 0) return 0;
    }
}

}  // namespace corvex
