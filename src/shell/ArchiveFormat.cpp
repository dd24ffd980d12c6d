/*
 * Converts the archive's fixed records to and from little-endian bytes, and times between time_t
 * and day numbers. The header and entry encoders write fields at fixed offsets with putInt32,
 * putInt16 and encodeExt80, and the decoders read the same offsets back, so each pair must change
 * together. Day numbers go through a civil-date conversion anchored at 1899-12-30, in local time
 * through localtime_r and mktime.
 */
#include "shell/ArchiveFormat.h"

#include <cmath>
#include <cstring>

namespace corvex::archive {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so February and its leap day end the year, and January and
    // February belong to the year before.
    y -= m <= 2;
    // A 400-year era has 146097 days; subtracting 399 first makes the division round down for
    // negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil: eras of 400 years, then the year of the era, the day of year from
// March 1 and the month, before January and February move to the next year.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// toDayNumber subtracts it and fromDayNumber adds it back, so both use one anchor.
const std::int64_t kEpochDays = daysFromCivil(1899, 12, 30);

// Year 1 to year 9999, the calendar a day number can name.
constexpr double kMinDay = -693593.0;
constexpr double kMaxDay = 2958466.0;

}  // namespace

// Example: 1.0 gives frexp m = 0.5 and e = 1, so mantissa 0x8000000000000000 and exponent 1 - 1 +
// 16383 = 16383; zero keeps both at 0, and only the sign bit marks -0.
void encodeExt80(double value, std::uint8_t out[10]) {
    std::uint64_t mantissa = 0;
    std::uint16_t exponent = 0;
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (value != 0) {
        int e = 0;
        const double m = std::frexp(std::fabs(value), &e);  // value = m * 2^e, m in [0.5, 1)
        // m has at most 53 significant bits, so m * 2^64 is an exact integer below 2^64 whose
        // top bit is set: the explicit integer bit of the extended format.
        mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
        // frexp's m lies in [0.5, 1) and the format's mantissa in [1, 2), hence e - 1.
        exponent = static_cast<std::uint16_t>(e - 1 + 16383);
    }
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    const std::uint16_t se = static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0));
    out[8] = static_cast<std::uint8_t>(se);
    out[9] = static_cast<std::uint8_t>(se >> 8);
}

double decodeExt80(const std::uint8_t in[10]) {
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | in[i];
    const std::uint16_t se = static_cast<std::uint16_t>(in[8] | (in[9] << 8));
    const bool negative = (se & 0x8000) != 0;
    const int exponent = se & 0x7FFF;
    double v;
    // An all-ones exponent is infinity when the mantissa is empty apart from the integer bit,
    // which the shift drops, and NaN otherwise.
    if (exponent == 0x7FFF) {
        v = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    } else if (mantissa == 0) {
        v = 0;
    } else {
        // Denormals (exponent 0) use the exponent of 1, as the hardware does.
        v = std::ldexp(static_cast<double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    }
    // The sign is applied last, so -0 and negative infinity come back.
    return negative ? -v : v;
}

// Cast to unsigned first so the shifts never act on a negative value; -1 gives bytes FF FF FF FF.
void putInt32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
}

void putInt16(std::uint8_t* p, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

std::int32_t getInt32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

std::int16_t getInt16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

namespace {

// A totals record is 24 bytes: count at 0, plain bytes at 4, stored bytes at 14; the archive
// totals at 25 thus end where the segment totals begin at 49.
void putTotals(std::uint8_t* p, const TTotals& t) {
    putInt32(p, t.fileCount);
    encodeExt80(t.plainBytes, p + 4);
    encodeExt80(t.storedBytes, p + 14);
}

TTotals getTotals(const std::uint8_t* p) {
    return {getInt32(p), decodeExt80(p + 4), decodeExt80(p + 14)};
}

}  // namespace

void encodeHeader(const THeader& h, std::uint8_t out[kHeaderSize]) {
    std::memset(out, 0, kHeaderSize);
    putInt32(out + 0, h.signature);
    putInt32(out + 4, h.version);
    putInt32(out + 8, h.archiveId);
    putInt32(out + 12, h.blockSize);
    putInt32(out + 16, h.endOffset);
    putInt32(out + 20, h.segment);
    out[24] = h.flags;
    putTotals(out + 25, h.archiveTotals);
    putTotals(out + 49, h.segmentTotals);
    // 73..268: user data and reserved bytes, zero.
    putInt32(out + 269, h.commentLength);
}

THeader decodeHeader(const std::uint8_t in[kHeaderSize]) {
    THeader h;
    h.signature = getInt32(in + 0);
    h.version = getInt32(in + 4);
    h.archiveId = getInt32(in + 8);
    h.blockSize = getInt32(in + 12);
    h.endOffset = getInt32(in + 16);
    h.segment = getInt32(in + 20);
    h.flags = in[24];
    h.archiveTotals = getTotals(in + 25);
    h.segmentTotals = getTotals(in + 49);
    h.commentLength = getInt32(in + 269);
    return h;
}

// Name length, name, then a 41-byte tail (10 + 4 + 2 + 4 + 4 + 1 + 4 + 4 + 4 + 4): an 8-byte name
// gives 4 + 8 + 41 = 53 bytes, kEntryFixedSize plus the name.
std::string encodeEntry(const TEntry& e) {
    const std::size_t n = e.name.size();
    std::string out(kEntryFixedSize + n, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(out.data());
    putInt32(p, static_cast<std::int32_t>(n));
    std::memcpy(p + 4, e.name.data(), n);
    p += 4 + n;
    encodeExt80(e.modified, p);
    putInt32(p + 10, e.attributes);
    putInt16(p + 14, e.segment);
    putInt32(p + 16, e.entryOffset);
    putInt32(p + 20, e.dataStart);
    p[24] = e.flags;
    putInt32(p + 25, e.plainSize);
    putInt32(p + 29, e.storedSize);
    putInt32(p + 33, e.plainInSegment);
    putInt32(p + 37, e.storedInSegment);
    return out;
}

// p points just past the name; the offsets match the tail written by encodeEntry.
void decodeEntryTail(const std::uint8_t* p, TEntry& e) {
    e.modified = decodeExt80(p);
    e.attributes = getInt32(p + 10);
    e.segment = getInt16(p + 14);
    e.entryOffset = getInt32(p + 16);
    e.dataStart = getInt32(p + 20);
    e.flags = p[24];
    e.plainSize = getInt32(p + 25);
    e.storedSize = getInt32(p + 29);
    e.plainInSegment = getInt32(p + 33);
    e.storedInSegment = getInt32(p + 37);
}

double toDayNumber(std::time_t t) {
    std::tm tm{};
    // A time localtime_r cannot convert gives 0, the value that means unknown.
    if (!localtime_r(&t, &tm)) return 0;
    const std::int64_t days =
        daysFromCivil(tm.tm_year + 1900LL, static_cast<unsigned>(tm.tm_mon + 1),
                      static_cast<unsigned>(tm.tm_mday)) -
        kEpochDays;
    // Seconds are rounded down to even: 13:05:07 counts as 47,106 seconds, about 0.5452 of a day.
    const int seconds = tm.tm_hour * 3600 + tm.tm_min * 60 + (tm.tm_sec / 2) * 2;
    return static_cast<double>(days) + seconds / 86400.0;
}

std::optional<std::time_t> fromDayNumber(double day) {
    // Zero is refused too, since it marks an unknown time.
    if (!std::isfinite(day) || day == 0 || day < kMinDay || day > kMaxDay) return std::nullopt;
    // The integer part counts days and the fraction is the time of day, also for negative
    // numbers (-1.25 is 1899-12-29 06:00).
    const double whole = std::trunc(day);
    const double fraction = std::fabs(day - whole);
    std::int64_t y;
    unsigned m, d;
    civilFromDays(static_cast<std::int64_t>(whole) + kEpochDays, y, m, d);
    std::tm tm{};
    tm.tm_year = static_cast<int>(y - 1900);
    tm.tm_mon = static_cast<int>(m) - 1;
    tm.tm_mday = static_cast<int>(d);
    tm.tm_sec = static_cast<int>(std::lround(fraction * 86400.0));  // mktime normalises
    // -1 lets mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

// For 1234567, len is 7 and commas go before indexes 1 and 4, where 6 and 3 digits remain:
// "1,234,567".
std::string groupThousands(std::int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    const std::size_t len = digits.size();
    for (std::size_t i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return n < 0 ? "-" + out : out;
}

std::string formatDayNumber(double day) {
    const auto t = fromDayNumber(day);
    if (!t) return {};
    std::tm tm{};
    if (!localtime_r(&*t, &tm)) return {};
    char buf[32];
    // strftime returns 0 when the text does not fit, which gives "" like an unknown time.
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return std::string(buf, n);
}

}  // namespace corvex::archive
