#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/IniFile.h"
#include "shell/RegManager.h"

namespace corvex {

// The value codec bound to one settings item (or to none). Every operation opens the file,
// reads or writes one key and closes it.
class TRegFiler {
  public:
    TRegFiler(std::filesystem::path path, std::optional<TRegItem> item)
        : m_ini(std::move(path)), m_item(std::move(item)) {}
    TRegFiler(TIniFile ini, std::optional<TRegItem> item)
        : m_ini(std::move(ini)), m_item(std::move(item)) {}

    bool bound() const { return m_item.has_value(); }
    const TRegItem* item() const { return m_item ? &*m_item : nullptr; }

    // A missing key yields the item's default text.
    std::string readString() const;
    void writeString(std::string_view value);

    // Decimal or "$" hexadecimal; a text that does not convert yields 0.
    std::int32_t readInteger() const;
    // readInteger with the item's bounds applied.
    std::int32_t readBoundedInteger() const;
    void writeInteger(std::int32_t value);

    // A missing key yields the default ("1", "TRUE", "YES" in any case are true); a stored text
    // is read as an integer and is true when not 0, so "True" reads false. Written "1" / "0".
    bool readBoolean() const;
    void writeBoolean(bool value);

    // A colour name of the sixteen or an integer; anything else yields the item's default.
    std::int32_t readColor() const;
    // In the item's form: a name for ColorName items, an integer otherwise.
    void writeColor(std::int32_t color);
    void writeColorName(std::int32_t color);
    void writeColorInteger(std::int32_t color);

    // Key_ItemCount holds n, Key_Item<i> line i; writing a shorter list deletes the surplus keys.
    std::vector<std::string> readList() const;
    void writeList(const std::vector<std::string>& lines);

    // A count read from the file never asks for more lines than this.
    static constexpr std::int32_t kMaxListCount = 1000;

  private:
    TIniFile m_ini;
    std::optional<TRegItem> m_item;
};

// Decimal with optional sign, or "$" followed by up to eight hexadecimal digits (a 32-bit
// pattern), with leading blanks allowed; nullopt for anything else or out of range.
std::optional<std::int32_t> strToInt32(std::string_view text);

struct TColorName {
    const char* name;
    std::int32_t value;
};
// "clBlack" (0) ... "clWhite" (16777215), the colours the font-colour choosers offer.
extern const std::array<TColorName, 16> kColorNames;

// A colour from its name (any case) or its integer text.
std::optional<std::int32_t> colorFromText(std::string_view text);
// The colour's name when it has one, else "$00BBGGRR".
std::string colorToText(std::int32_t color);

}  // namespace corvex
