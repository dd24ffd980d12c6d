/*
 * Tests the binary tree stream and the document information and regex menu built on it.
 * TTreeStream writes each node as a fixed 24-byte record followed by its values and then its
 * children, and reads only complete, well-formed streams back. TDocumentInfo edits and saves the
 * fixed section tree of file.inf, and its load either replaces the tree whole or leaves it
 * untouched. TRegexMenu keeps a tag in every node and renumbers all tags in pre-order after each
 * edit, and buildMenu derives the item names from those tags.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "shell/DocumentInfo.h"
#include "shell/RegexMenu.h"
#include "shell/TreeStream.h"

using namespace corvex;
using namespace corvex::testing;
namespace fs = std::filesystem;

namespace {

// Four little-endian bytes of a 32-bit value, so expected streams can be spelled out by hand; for
// example, le(24) is 18 00 00 00 and le(-1) is FF FF FF FF.
std::string le(std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// Compares every field of every node, including the children recursively, so a round trip that
// drops a child or a value fails.
bool sameTree(const TTree& a, const TTree& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const TTreeNode &x = a[i], &y = b[i];
        if (x.imageIndex != y.imageIndex || x.selectedIndex != y.selectedIndex ||
            x.stateIndex != y.stateIndex || x.data != y.data || x.values != y.values ||
            !sameTree(x.children, y.children))
            return false;
    }
    return true;
}

}  // namespace

TEST(TreeStream, ExactBytesOfASmallTree) {
    TTreeNode child;
    child.imageIndex = 4;
    child.values = {"k", "\x95\x5C"};
    TTreeNode top;
    top.imageIndex = 0;
    top.values = {"S"};
    top.children = {child};
    // A count of one top-level node, then each node as size 24 and six 32-bit fields, the last two
    // being its child count and value count, then each value as a length byte and its bytes; the
    // child follows its parent's values.
    const std::string expected =
        le(1) +                                                               //
        le(24) + le(0) + le(-1) + le(-1) + le(0) + le(1) + le(1) + "\x01S" +  //
        le(24) + le(4) + le(-1) + le(-1) + le(0) + le(0) + le(2) + "\x01k" + "\x02\x95\x5C";
    EXPECT_EQ(TTreeStream::write({top}), expected);
    EXPECT_TRUE(sameTree(TTreeStream::read(expected), {top}));

    // Values are cut to 255 bytes.
    TTreeNode longValue;
    // A single length byte holds at most 255, so a 300-byte value comes back as its first 255
    // bytes.
    longValue.values = {std::string(300, 'x')};
    const TTree back = TTreeStream::read(TTreeStream::write({longValue}));
    EXPECT_EQ(back[0].values[0], std::string(255, 'x'));
}

TEST(TreeStream, DamagedStreamsAreRefused) {
    const std::string good = TTreeStream::write(TDocumentInfo::templateTree());
    // Every proper prefix of a valid stream, the empty one included, must throw rather than yield
    // a partial tree.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(TTreeStream::read(good.substr(0, n)), ETreeStream) << n;

    // 301 nodes, each the only child of the one before; the nesting depth alone makes this stream
    // invalid.
    std::string deep = le(1);
    for (int i = 0; i < 300; ++i)
        deep += le(24) + le(0) + le(0) + le(0) + le(0) + le(1) + le(0);
    deep += le(24) + le(0) + le(0) + le(0) + le(0) + le(0) + le(0);
    const std::string cases[] = {
        le(0x7FFFFFFF),                          // huge top-level count
        le(-1),                                  // negative count
        le(1) + le(25) + std::string(24, '\0'),  // record size not 24
        le(1) + le(24) + le(0) + le(0) + le(0) + le(0) + le(1000000) + le(0),  // children
        le(1) + le(24) + le(0) + le(0) + le(0) + le(0) + le(0) + le(1 << 30),  // values
        deep,
    };
    for (const auto& c : cases)
        EXPECT_THROW(TTreeStream::read(c), ETreeStream);
    // A zero top-level count is a valid, empty tree.
    EXPECT_TRUE(TTreeStream::read(le(0)).empty());
}

TEST(DocumentInfo, OperationsFileRoundTripAndCopyText) {
    TDocumentInfo info;
    info.setEntry("Search Result", "Number of Lines", "42");
    info.setEntry("Search Result", "CVX File Name", "(no name)");
    info.setSectionValue("Language", "English");
    info.setEntry("Primary Keyword", "Search String", "\x8C\xEA");  // 語
    info.setEntry("Primary Keyword", "As Word", "Yes");
    info.setEntry("Secondary Keyword", "Search String", "second");  // not the primary's entry
    info.setSectionValue("Secondary Keyword", "(Not Assigned)");
    EXPECT_FALSE(info.hasEntry("Corpora", "File"));
    info.setEntry("Corpora", "File", "/c/*.txt");  // no such entry: nothing happens
    EXPECT_FALSE(info.hasEntry("Corpora", "File"));
    info.addEntry("Corpora", "File", "/c/*.txt");
    EXPECT_TRUE(info.hasEntry("Corpora", "File"));
    info.setEntry("Corpora", "File", "/d/*.txt");
    // Corpora is the fifth section, and an entry added to it carries image index 4.
    EXPECT_EQ(info.tree()[4].children[0].imageIndex, 4);
    EXPECT_EQ(info.entryValue("Primary Keyword", "Search String"), "\x8C\xEA");
    EXPECT_EQ(info.entryValue("Secondary Keyword", "Search String"), "second");

    TTempDir dir;
    info.save(dir / "file.inf");
    TDocumentInfo back;
    // load replaces the whole tree, so this entry does not survive it.
    back.addEntry("Corpora", "Corpus 1", "left over");
    back.load(dir / "file.inf");
    EXPECT_TRUE(sameTree(back.tree(), info.tree()));
    EXPECT_FALSE(back.hasEntry("Corpora", "Corpus 1"));

    // Sections print as [name] and entries as name=value, separated by CRLF, with a blank line
    // between sections and none at the end. Template entries that were never set print with empty
    // values, and stored bytes print unconverted.
    EXPECT_EQ(
        back.copyText(),
        "[Search Result]\r\nNumber of Lines=42\r\nCVX File Name=(no name)\r\n"
        "\r\n[Language]\r\n"
        "\r\n[Primary Keyword]\r\nSearch String=\x8C\xEA\r\nAs Word=Yes\r\nCase Insensitive=\r\n"
        "\r\n[Secondary Keyword]\r\nSearch String=second\r\nAs Word=\r\nCase Insensitive=\r\n"
        "Scan Block=\r\nScan Range=\r\nScan Direction=\r\nNOT Search=\r\n"
        "\r\n[Corpora]\r\nFile=/d/*.txt");
}

TEST(DocumentInfo, MissingOrDamagedFileKeepsTheTree) {
    TTempDir dir;
    TDocumentInfo info;
    info.setSectionValue("Language", "German");
    // A missing file and an unreadable one both throw, and neither changes the tree already held.
    try {
        info.load(dir / "file.inf");
        ADD_FAILURE();
    } catch (const ETreeStream& e) {
        EXPECT_EQ(e.what(), "Cannot open file \"" + (dir / "file.inf").string() +
                                "\". No such file or directory");
    }
    writeFile(dir / "file.inf", "garbage");
    EXPECT_THROW(info.load(dir / "file.inf"), ETreeStream);
    EXPECT_EQ(info.sectionValue("Language"), "German");
}

TEST(RegexMenu, EditsRenumberTagsAndBuildTheMenu) {
    TRegexMenu menu;
    const TNodePath a = menu.addRoot();  // 0
    menu.node(a)->setValue(0, "Nouns");
    menu.node(a)->setValue(1, "[A-Z]+");
    EXPECT_TRUE(menu.hasPattern(a));
    const TNodePath a1 = menu.addSubitem(a);  // clears the pattern of "Nouns"
    EXPECT_FALSE(menu.hasPattern(a));
    menu.node(a1)->setValue(0, "plural");
    menu.node(a1)->setValue(1, "[a-z]+s");
    const TNodePath a2 = menu.addItem(a1);
    menu.node(a2)->setValue(0, "-ing");
    const TNodePath b = menu.addItem(a);  // a root after the last one
    menu.node(b)->setValue(0, "Verbs");
    const TNodePath b1 = menu.addSubitem(b);
    menu.node(b1)->setValue(0, "past");
    EXPECT_EQ(b, (TNodePath{1}));
    // Before the deletion the pre-order is Nouns 0, plural 1, -ing 2, Verbs 3, past 4, so past at
    // {1, 0} has tag 4.
    EXPECT_EQ(menu.node({1, 0})->value(2), "4");

    menu.deleteNodes({a1});
    std::vector<std::string> tags;
    std::function<void(const TTree&)> walk = [&](const TTree& t) {
        for (const auto& n : t) {
            tags.push_back(n.value(0) + ":" + n.value(2));
            walk(n.children);
        }
    };
    walk(menu.tree());
    EXPECT_EQ(tags, (std::vector<std::string>{"Nouns:0", "-ing:1", "Verbs:2", "past:3"}));

    TTempDir dir;
    menu.save(dir / "my.reg");
    TRegexMenu loaded;
    loaded.load(dir / "my.reg");
    const auto items = loaded.buildMenu();
    ASSERT_EQ(items.size(), 2u);
    // An item's name is Mnu followed by its tag, so past, now tag 3, is Mnu3.
    EXPECT_EQ(items[0].name, "Mnu0");
    EXPECT_EQ(items[0].children[0].caption, "-ing");
    EXPECT_EQ(items[0].children[0].tag, 1);
    EXPECT_EQ(items[1].children[0].name, "Mnu3");

    // A parent and its child both selected: both go, and nothing else.
    loaded.deleteNodes({{0}, {0, 0}, {7}});
    ASSERT_EQ(loaded.tree().size(), 1u);
    EXPECT_EQ(loaded.tree()[0].value(0), "Verbs");
    EXPECT_EQ(loaded.tree()[0].value(2), "0");

    // Unlike TDocumentInfo::load, a missing file does not throw here and leaves an empty tree.
    loaded.load(dir / "missing.reg");
    EXPECT_TRUE(loaded.tree().empty());
}
