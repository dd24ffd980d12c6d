#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shell/IniFile.h"

namespace corvex {

class TPrompter;
class TRegFiler;

// How an item's text is stored and read.
enum class TRegType {
    Str,
    Int,
    Bool,
    ColorName,  // written as one of the sixteen colour names
    ColorRgb,   // written as a decimal integer 0x00BBGGRR
    ColorAny,   // either form; written as an integer
    List,       // Key_ItemCount and Key_Item0 ... Key_Item<n-1>
};

// A range an integer setting must lie in; a stored value outside it reads as `fallback`.
struct TIntBounds {
    std::int32_t min;
    std::int32_t max;
    std::int32_t fallback;
    std::int32_t apply(std::int32_t v) const { return v < min || v > max ? fallback : v; }
};

struct TRegItem {
    std::string name;  // what code asks for
    std::string section;
    std::string key;
    std::string defaultText;
    TRegType type = TRegType::Str;
    std::optional<TIntBounds> bounds;
};

// The settings component: named items over one INI file. Code reaches a setting by its item
// name (any case), never by section and key.
class TRegManager {
  public:
    using TErrorReporter = std::function<void(const std::string& text)>;

    TRegManager(std::vector<TRegItem> items, std::filesystem::path path = {});

    // The items of corvex.ini and of a document's state.ini, in their tables' order.
    static TRegManager corvexIni(std::filesystem::path path = {});
    static TRegManager stateIni(std::filesystem::path path = {});

    void setPath(std::filesystem::path path) { m_path = std::move(path); }
    // Reads and writes the items in this text instead of the file (the fuzz targets).
    void setMemory(std::shared_ptr<std::string> memory) { m_memory = std::move(memory); }
    const std::filesystem::path& path() const { return m_path; }

    // Receives "[' name '] is invalid." for an unknown item name (shown as an error box).
    void setErrorReporter(TErrorReporter reporter) { m_report = std::move(reporter); }
    // Shows the text as an error box ("corvex") through the prompter.
    void setPrompter(TPrompter* prompter);

    // While it lives, the items the manager hands out read from one reading of the file and
    // their writes keep that reading up to date: reading all settings, a hundred and more items,
    // costs one pass over the file instead of one per item. Sessions may nest.
    class TReadSession {
      public:
        explicit TReadSession(const TRegManager& manager);
        ~TReadSession();
        TReadSession(const TReadSession&) = delete;
        TReadSession& operator=(const TReadSession&) = delete;

      private:
        const TRegManager& m_manager;
        bool m_started = false;
    };

    const TRegItem* find(std::string_view name) const;
    // The codec bound to the item; an unknown name is reported and gives a codec bound to no
    // item, whose reads yield "", 0 or false and whose writes do nothing.
    TRegFiler item(std::string_view name) const;

    const std::vector<TRegItem>& items() const { return m_items; }

    static std::string invalidItemText(std::string_view name) {
        return "[' " + std::string(name) + " '] is invalid.";
    }

  private:
    std::vector<TRegItem> m_items;
    std::unordered_map<std::string, std::size_t> m_index;
    std::filesystem::path m_path;
    std::shared_ptr<std::string> m_memory;
    TErrorReporter m_report;
    // The reading of the open session, if any.
    mutable std::shared_ptr<TIniFile::TIndex> m_reading;
};

}  // namespace corvex

// item() hands out the codec by value, so every user of the manager needs its definition.
#include "shell/RegFiler.h"  // IWYU pragma: export
