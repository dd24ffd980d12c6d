/*
 * Turns a list of node trees into a byte stream and back, and loads or saves that stream as a
 * file. Every integer is four bytes, least significant first. A stream starts with the number of
 * top nodes, and each node follows as its size field, four record fields, child count and value
 * count, then its values, each behind a one-byte length, then its children depth first. TReader
 * walks the bytes with one position and throws ETreeStream when bytes run short, a count cannot
 * fit or nesting passes kMaxDepth.
 */
#include "shell/TreeStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "shell/FileContent.h"

namespace corvex {

// An index past the end gives a reference to one static empty string, so callers may read any
// index without checking the size.
const std::string& TTreeNode::value(std::size_t i) const {
    static const std::string empty;
    return i < values.size() ? values[i] : empty;
}

// Grows the values with empty strings as needed: setValue(3, "x") on a node of one value leaves
// four values, the second and third empty.
void TTreeNode::setValue(std::size_t i, std::string v) {
    if (values.size() <= i) values.resize(i + 1);
    values[i] = std::move(v);
}

namespace {

// Smallest stream of a node: its size field and record, without values or children.
constexpr std::size_t kMinNodeBytes = 4 + TTreeStream::kRecordSize;

class TReader {
  public:
    explicit TReader(std::string_view b) : m_b(b) {}

    // The bytes are put together least significant first, so the result does not depend on the
    // host's byte order.
    std::int32_t int32() {
        need(4);
        const auto* p = reinterpret_cast<const std::uint8_t*>(m_b.data() + m_pos);
        m_pos += 4;
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
    }
    std::string shortString() {
        need(1);
        const auto n = static_cast<std::uint8_t>(m_b[m_pos++]);
        need(n);
        std::string s(m_b.substr(m_pos, n));
        m_pos += n;
        return s;
    }
    std::size_t left() const { return m_b.size() - m_pos; }

    // A count read from the stream is believable only when that many of the smallest item
    // still fit into what is left.
    std::size_t count(std::int32_t n, std::size_t minItemBytes) {
        // Example: with 5 bytes left and items of at least 1 byte (a value's length byte), a count
        // of 6 fails because 6 > 5 / 1. A negative count also fails, so reserve() never sees a
        // count the stream cannot hold.
        if (n < 0 || static_cast<std::size_t>(n) > left() / minItemBytes) fail();
        return static_cast<std::size_t>(n);
    }

    [[noreturn]] static void fail() { throw ETreeStream("Stream read error"); }

  private:
    void need(std::size_t n) {
        if (left() < n) fail();
    }
    std::string_view m_b;
    std::size_t m_pos = 0;
};

TTreeNode readNode(TReader& r, int depth) {
    if (depth > TTreeStream::kMaxDepth) TReader::fail();
    // The size field must equal kRecordSize; any other value fails the read.
    if (r.int32() != TTreeStream::kRecordSize) TReader::fail();
    TTreeNode n;
    n.imageIndex = r.int32();
    n.selectedIndex = r.int32();
    n.stateIndex = r.int32();
    n.data = r.int32();
    // The child count comes before the values in the stream but is checked only after they are
    // read, because the children follow the values and only the bytes left then can bound them.
    const std::int32_t childCount = r.int32();
    const std::size_t valueCount = r.count(r.int32(), 1);
    n.values.reserve(valueCount);
    for (std::size_t i = 0; i < valueCount; ++i)
        n.values.push_back(r.shortString());
    const std::size_t children = r.count(childCount, kMinNodeBytes);
    n.children.reserve(children);
    for (std::size_t i = 0; i < children; ++i)
        n.children.push_back(readNode(r, depth + 1));
    return n;
}

void putInt32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>((u >> 8) & 0xFF));
    out.push_back(static_cast<char>((u >> 16) & 0xFF));
    out.push_back(static_cast<char>((u >> 24) & 0xFF));
}

void writeNode(std::string& out, const TTreeNode& n) {
    putInt32(out, TTreeStream::kRecordSize);
    putInt32(out, n.imageIndex);
    putInt32(out, n.selectedIndex);
    putInt32(out, n.stateIndex);
    putInt32(out, n.data);
    putInt32(out, static_cast<std::int32_t>(n.children.size()));
    putInt32(out, static_cast<std::int32_t>(n.values.size()));
    for (const std::string& v : n.values) {
        // A value longer than kMaxValueSize is written cut to that many bytes, behind its length.
        const std::size_t len = std::min(v.size(), TTreeStream::kMaxValueSize);
        out.push_back(static_cast<char>(len));
        out.append(v, 0, len);
    }
    for (const TTreeNode& c : n.children)
        writeNode(out, c);
}

}  // namespace

TTree TTreeStream::read(std::string_view bytes) {
    TReader r(bytes);
    // Top nodes are read at depth 1, and each level of children adds one, up to kMaxDepth.
    const std::size_t n = r.count(r.int32(), kMinNodeBytes);
    TTree tree;
    tree.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        tree.push_back(readNode(r, 1));
    return tree;
}

std::string TTreeStream::write(const TTree& tree) {
    std::string out;
    putInt32(out, static_cast<std::int32_t>(tree.size()));
    for (const TTreeNode& n : tree)
        writeNode(out, n);
    return out;
}

TTree TTreeStream::load(const std::filesystem::path& path) {
    const auto bytes = readFileContent(path);
    // A file that cannot be read throws ETreeStream naming the path; otherwise read() parses the
    // bytes and its errors pass on.
    if (!bytes)
        throw ETreeStream("Cannot open file \"" + path.string() + "\". " + std::strerror(errno));
    return read(*bytes);
}

void TTreeStream::save(const std::filesystem::path& path, const TTree& tree) {
    replaceFileContent(path, write(tree));
}

}  // namespace corvex
