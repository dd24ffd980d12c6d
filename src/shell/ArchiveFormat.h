#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace corvex {

// The fixed parts of a CVX archive: the 273-byte header, the member entry and the 8-byte block
// head, all little-endian, with the x87 80-bit extended numbers the format uses for its byte
// totals and modification times.
namespace archive {

inline constexpr std::int32_t kSignature = 4664;  // bytes 38 12 00 00
inline constexpr std::int32_t kVersion = 1;
inline constexpr std::int32_t kBlockSize = 65536;
inline constexpr std::size_t kHeaderSize = 273;     // without the comment
inline constexpr std::size_t kEntryFixedSize = 45;  // without the name
inline constexpr std::size_t kBlockHeadSize = 8;

// Archive flags.
inline constexpr std::uint8_t kEncrypted = 0x01;
inline constexpr std::uint8_t kCompressed = 0x02;
inline constexpr std::uint8_t kSolid = 0x04;
inline constexpr std::uint8_t kReadOnly = 0x08;
inline constexpr std::uint8_t kLastSegment = 0x10;

// Entry flags.
inline constexpr std::uint8_t kEntryFile = 0x01;
inline constexpr std::uint8_t kEntryFolder = 0x02;
inline constexpr std::uint8_t kEntryComplete = 0x04;
inline constexpr std::uint8_t kEntryEncrypted = 0x08;

// File attributes as the format stores them.
inline constexpr std::int32_t kAttrReadOnly = 0x01;
inline constexpr std::int32_t kAttrHidden = 0x02;
inline constexpr std::int32_t kAttrArchive = 0x20;

struct TTotals {
    std::int32_t fileCount = 0;
    double plainBytes = 0;
    double storedBytes = 0;
};

struct THeader {
    std::int32_t signature = kSignature;
    std::int32_t version = kVersion;
    std::int32_t archiveId = 0;
    std::int32_t blockSize = kBlockSize;
    std::int32_t endOffset = static_cast<std::int32_t>(kHeaderSize);
    std::int32_t segment = 1;
    std::uint8_t flags = kCompressed | kLastSegment;
    TTotals archiveTotals;
    TTotals segmentTotals;
    std::int32_t commentLength = 0;
};

struct TEntry {
    std::string name;     // code page 932 bytes as stored
    double modified = 0;  // day number, 0 when unknown
    std::int32_t attributes = 0;
    std::int16_t segment = 1;
    std::int32_t entryOffset = 0;
    std::int32_t dataStart = 0;
    std::uint8_t flags = kEntryFile;
    std::int32_t plainSize = 0;
    std::int32_t storedSize = 0;
    std::int32_t plainInSegment = 0;
    std::int32_t storedInSegment = 0;
};

// x87 extended precision: 64-bit mantissa with explicit integer bit, 15-bit exponent biased by
// 16383, sign; 10 bytes little-endian. Every double converts exactly.
void encodeExt80(double value, std::uint8_t out[10]);
double decodeExt80(const std::uint8_t in[10]);

void putInt32(std::uint8_t* p, std::int32_t v);
void putInt16(std::uint8_t* p, std::int16_t v);
std::int32_t getInt32(const std::uint8_t* p);
std::int16_t getInt16(const std::uint8_t* p);

// The whole header (kHeaderSize bytes, no comment).
void encodeHeader(const THeader& h, std::uint8_t out[kHeaderSize]);
THeader decodeHeader(const std::uint8_t in[kHeaderSize]);

// The entry with its name; the caller writes the blocks after it.
std::string encodeEntry(const TEntry& e);
// The 41 bytes that follow the name.
void decodeEntryTail(const std::uint8_t* tail, TEntry& e);

// Day numbers: days since 1899-12-30 with the time of day as fraction, local time, 2-second
// resolution.
double toDayNumber(std::time_t t);
// nullopt for a value that names no representable time (NaN, infinities, far outside the
// calendar); 0 also means unknown.
std::optional<std::time_t> fromDayNumber(double day);

// "1,234,567": the byte counts shown in the extraction question.
std::string groupThousands(std::int64_t n);
// "2024/01/31 13:05:00" in local time, or "" for an unknown time.
std::string formatDayNumber(double day);

}  // namespace archive
}  // namespace corvex
