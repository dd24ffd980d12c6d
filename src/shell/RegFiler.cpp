/*
 * Converts one settings item's text to and from integers, booleans, colours and lists through
 * TIniFile, using the item's default text for missing keys. A codec bound to no item reads empty
 * values and writes nothing. Lists are spread over a count key and numbered item keys, and when
 * many keys are touched they go through one indexed reading of the file.
 */
#include "shell/RegFiler.h"

#include <algorithm>
#include <cstdio>

namespace corvex {

const std::array<TColorName, 16> kColorNames = {{
    {"clBlack", 0},
    {"clMaroon", 128},
    {"clGreen", 32768},
    {"clOlive", 32896},
    {"clNavy", 8388608},
    {"clPurple", 8388736},
    {"clTeal", 8421376},
    {"clGray", 8421504},
    {"clSilver", 12632256},
    {"clRed", 255},
    {"clLime", 65280},
    {"clYellow", 65535},
    {"clBlue", 16711680},
    {"clFuchsia", 16711935},
    {"clAqua", 16776960},
    {"clWhite", 16777215},
}};

// Builds the value in 64 bits so overflow is caught before the cast; only leading blanks are
// skipped, so "12 " fails on its trailing blank.
std::optional<std::int32_t> strToInt32(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    if (s.front() == '$') {
        s.remove_prefix(1);
        if (s.empty()) return std::nullopt;
        std::uint64_t u = 0;
        for (char c : s) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return std::nullopt;
            // Each digit shifts in four bits; leading zeros cost nothing, so "$000000FF" is 255,
            // but a ninth significant digit pushes u past 0xFFFFFFFF and fails.
            u = (u << 4) | static_cast<std::uint64_t>(d);
            if (u > 0xFFFFFFFFull) return std::nullopt;
        }
        // Hexadecimal gives the 32-bit pattern: $FFFFFFFF is -1.
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
        return static_cast<std::int32_t>(negative ? -v : v);
    }
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // The limit is 2147483648 so "-2147483648" survives until the sign is applied, and
        // checking after each digit keeps v from overflowing on long inputs.
        if (v > 2147483648LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<std::int32_t> colorFromText(std::string_view text) {
    std::string_view t = text;
    // Both ends are trimmed because strToInt32 rejects trailing blanks and the name compare needs
    // the bare text.
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    for (const auto& c : kColorNames)
        if (TIniFile::sameName(t, c.name)) return c.value;
    return strToInt32(t);
}

std::string colorToText(std::int32_t color) {
    for (const auto& c : kColorNames)
        if (c.value == color) return c.name;
    char buf[16];
    // Unnamed colours print as eight hex digits of the 32-bit pattern: 129 gives "$00000081",
    // which strToInt32 reads back as 129.
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
    return buf;
}

std::string TRegFiler::readString() const {
    if (!m_item) return {};
    return m_ini.readString(m_item->section, m_item->key, m_item->defaultText);
}

void TRegFiler::writeString(std::string_view value) {
    if (!m_item) return;
    m_ini.write(m_item->section, m_item->key, value);
}

std::int32_t TRegFiler::readInteger() const {
    if (!m_item) return 0;
    // readString already substitutes the default text for a missing key, so a missing key yields
    // the default's integer and text that does not convert yields 0.
    return strToInt32(readString()).value_or(0);
}

std::int32_t TRegFiler::readBoundedInteger() const {
    const std::int32_t v = readInteger();
    // Text that does not convert reads as 0 before the bounds, so it falls back too: MaxHitCount
    // "abc" gives 0, outside 1..99999, and reads as 1000.
    return m_item && m_item->bounds ? m_item->bounds->apply(v) : v;
}

void TRegFiler::writeInteger(std::int32_t value) {
    writeString(std::to_string(value));
}

bool TRegFiler::readBoolean() const {
    if (!m_item) return false;
    // read, not readString, so a missing key can be told from a stored one; only the default is
    // matched by word.
    const auto stored = m_ini.read(m_item->section, m_item->key);
    if (!stored) {
        const std::string& d = m_item->defaultText;
        return TIniFile::sameName(d, "1") || TIniFile::sameName(d, "TRUE") ||
               TIniFile::sameName(d, "YES");
    }
    return strToInt32(*stored).value_or(0) != 0;
}

void TRegFiler::writeBoolean(bool value) {
    writeString(value ? "1" : "0");
}

std::int32_t TRegFiler::readColor() const {
    if (!m_item) return 0;
    if (auto c = colorFromText(readString())) return *c;
    // Stored text that is neither a name nor an integer falls to the default text, and an unusable
    // default to 0.
    return colorFromText(m_item->defaultText).value_or(0);
}

void TRegFiler::writeColor(std::int32_t color) {
    // ColorRgb and ColorAny items take the integer form, as does an unbound codec, whose write
    // does nothing.
    if (m_item && m_item->type == TRegType::ColorName) {
        writeColorName(color);
    } else {
        writeColorInteger(color);
    }
}

void TRegFiler::writeColorName(std::int32_t color) {
    writeString(colorToText(color));
}

void TRegFiler::writeColorInteger(std::int32_t color) {
    writeString(std::to_string(color));
}

namespace {

// Up to this many keys of a list are looked for each by a pass over the file; more through one
// indexed reading of it.
constexpr std::int32_t kListKeysReadAlone = 8;

// Text that does not convert and negative counts give 0; larger counts stop at kMaxListCount.
std::int32_t storedCount(const TIniFile& ini, const TRegItem& item) {
    const auto n =
        strToInt32(ini.readString(item.section, item.key + "_ItemCount", "0")).value_or(0);
    return std::clamp<std::int32_t>(n, 0, TRegFiler::kMaxListCount);
}

}  // namespace

std::vector<std::string> TRegFiler::readList() const {
    if (!m_item) return {};
    // Up to a thousand keys: a long list is read from one reading of the file.
    std::int32_t n = storedCount(m_ini, *m_item);
    // An open session's index is used as is; otherwise more than kListKeysReadAlone keys makes one
    // indexed reading, and the count is read again so count and lines come from one reading.
    const TIniFile ini = m_ini.index() || n <= kListKeysReadAlone ? m_ini : m_ini.indexed();
    n = storedCount(ini, *m_item);
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        lines.push_back(
            ini.readString(m_item->section, m_item->key + "_Item" + std::to_string(i), ""));
    return lines;
}

void TRegFiler::writeList(const std::vector<std::string>& lines) {
    if (!m_item) return;
    const auto newCount = static_cast<std::int32_t>(
        std::min<std::size_t>(lines.size(), static_cast<std::size_t>(kMaxListCount)));
    // A stored count of a thousand asks to delete a thousand keys: through one reading of the
    // file, those that are not there cost a lookup each.
    std::int32_t oldCount = storedCount(m_ini, *m_item);
    TIniFile ini =
        m_ini.index() || oldCount - newCount <= kListKeysReadAlone ? m_ini : m_ini.indexed();
    oldCount = storedCount(ini, *m_item);
    // Surplus keys are deleted from the highest index down to newCount.
    for (std::int32_t k = oldCount - 1; k >= newCount; --k)
        ini.deleteKey(m_item->section, m_item->key + "_Item" + std::to_string(k));
    if (newCount == 0) {
        // An empty list leaves no count key, so a later read takes the default "0".
        ini.deleteKey(m_item->section, m_item->key + "_ItemCount");
        return;
    }
    ini.write(m_item->section, m_item->key + "_ItemCount", std::to_string(newCount));
    for (std::int32_t i = 0; i < newCount; ++i)
        ini.write(m_item->section, m_item->key + "_Item" + std::to_string(i),
                  lines[static_cast<std::size_t>(i)]);
}

}  // namespace corvex
