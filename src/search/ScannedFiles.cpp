/*
 * Reads and writes a list of paths as one binary file: an 8-byte signature, a 32-bit version, a
 * 64-bit count, then each path as a 32-bit length followed by its bytes, every number
 * little-endian. parse accepts only input that matches this layout exactly and returns nullopt
 * otherwise. write deletes the file when writing fails. read returns nullopt when the file cannot
 * be opened.
 */
#include "search/ScannedFiles.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace corvex {

namespace {

constexpr char kSignature[8] = {'C', 'V', 'X', 'F', 'I', 'L', 'E', 'S'};
constexpr std::int32_t kVersion = 1;

// Writes the lowest byte first through the unsigned type, so negative values shift without sign
// bits; the int32 value 1 becomes 01 00 00 00.
template <class T>
void putNumber(std::string& out, T v) {
    auto u = static_cast<std::make_unsigned_t<T>>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<char>(u & 0xFF));
        u = static_cast<decltype(u)>(u >> 8);
    }
}

// Rebuilds the value from its last byte back to its first, so the first byte ends up lowest. When
// too few bytes are left it returns false and leaves `in` unchanged.
template <class T>
bool takeNumber(std::string_view& in, T& v) {
    if (in.size() < sizeof(T)) return false;
    std::make_unsigned_t<T> u = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        u = static_cast<decltype(u)>((u << 8) | static_cast<unsigned char>(in[i]));
    v = static_cast<T>(u);
    in.remove_prefix(sizeof(T));
    return true;
}

}  // namespace

std::string TScannedFiles::serialize(const std::vector<std::string>& paths) {
    std::string out(kSignature, sizeof kSignature);
    putNumber<std::int32_t>(out, kVersion);
    putNumber<std::int64_t>(out, static_cast<std::int64_t>(paths.size()));
    for (const std::string& p : paths) {
        putNumber<std::int32_t>(out, static_cast<std::int32_t>(p.size()));
        out.append(p);
    }
    return out;
}

std::optional<std::vector<std::string>> TScannedFiles::parse(std::string_view in) {
    std::int32_t version = 0;
    std::int64_t count = 0;
    if (in.size() < sizeof kSignature || std::memcmp(in.data(), kSignature, sizeof kSignature) != 0)
        return std::nullopt;
    in.remove_prefix(sizeof kSignature);
    // Each path takes at least five bytes: a count beyond what is left is a damaged file, not a
    // reason to reserve memory.
    if (!takeNumber(in, version) || version != kVersion || !takeNumber(in, count) || count < 0 ||
        static_cast<std::uint64_t>(count) > in.size() / 5)
        return std::nullopt;
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        std::int32_t length = 0;
        // A length of zero, one above kMaxPathBytes or one past the bytes left rejects the whole
        // list.
        if (!takeNumber(in, length) || length <= 0 ||
            static_cast<std::size_t>(length) > kMaxPathBytes ||
            static_cast<std::size_t>(length) > in.size())
            return std::nullopt;
        const std::string_view path = in.substr(0, static_cast<std::size_t>(length));
        if (path.find('\0') != std::string_view::npos) return std::nullopt;
        paths.emplace_back(path);
        in.remove_prefix(static_cast<std::size_t>(length));
    }
    // Bytes left after the counted paths mean the data is damaged.
    if (!in.empty()) return std::nullopt;
    return paths;
}

void TScannedFiles::write(const std::filesystem::path& file,
                          const std::vector<std::string>& paths) {
    const std::string bytes = serialize(paths);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // close flushes the stream, so this check also catches a failed final write.
    if (!out) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        throw std::runtime_error("Can not create " + file.string());
    }
}

std::optional<std::vector<std::string>> TScannedFiles::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // Reads the whole file; a truncated file then fails in parse and gives nullopt.
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(data);
}

}  // namespace corvex
