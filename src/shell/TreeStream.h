#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// A node of the trees stored as file.inf (document information) and as ".reg" menu files.
struct TTreeNode {
    std::int32_t imageIndex = -1;
    std::int32_t selectedIndex = -1;
    std::int32_t stateIndex = -1;
    std::int32_t data = 0;
    std::vector<std::string> values;  // code page 932 bytes
    std::vector<TTreeNode> children;

    // Value i, or "" when the node has fewer values.
    const std::string& value(std::size_t i) const;
    // Sets value i, adding empty values before it as needed.
    void setValue(std::size_t i, std::string v);
};

using TTree = std::vector<TTreeNode>;

class ETreeStream : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The binary tree stream, little-endian: Int32 number of top-level nodes; per node, depth
// first with the parent before its children: Int32 record size 24, six Int32 (image index,
// selected-image index, state-image index, data, number of children, number of values), the
// values as a length byte and that many bytes (cut to 255 on writing), then the children.
class TTreeStream {
  public:
    static constexpr std::int32_t kRecordSize = 24;
    // Deeper trees are refused as damaged: no tree the program makes comes near it, and it
    // keeps the reader's recursion bounded.
    static constexpr int kMaxDepth = 256;
    // A value is stored with a length byte, so longer values are cut to this many bytes.
    static constexpr std::size_t kMaxValueSize = 255;

    // Throws ETreeStream("Stream read error") on a stream that ends early or whose counts
    // cannot be right; bytes after the tree are ignored.
    static TTree read(std::string_view bytes);
    static std::string write(const TTree& tree);

    // A file that cannot be opened throws ETreeStream with the system's reason:
    // Cannot open file "<path>". No such file or directory
    static TTree load(const std::filesystem::path& path);
    // Replaces the file as a whole; throws std::system_error and leaves the old file on failure.
    static void save(const std::filesystem::path& path, const TTree& tree);
};

}  // namespace corvex
