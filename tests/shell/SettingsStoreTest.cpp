#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/IniFile.h"
#include "shell/SettingsStore.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

// A panel as the store sees it: it keeps a value of its own (a font size it enlarged) that it
// puts back when asked, and writes down every key it is told about.
class TRecordingListener : public TSettingsListener {
  public:
    TRecordingListener(TSettingsStore& store, std::vector<std::string>& log, std::string name)
        : m_store(store), m_log(log), m_name(std::move(name)) {}

    void storeSettings() override {
        if (m_ownFontSize) m_store.values().concordanceLineFontSize = *m_ownFontSize;
    }
    void settingsChanged(const TSettingKey& key) override {
        m_log.push_back(m_name + ":" + (key.isEverything() ? "*" : key.section + "/" + key.item));
        m_sawScopeAs = m_store.settings().contextViewScope;
    }

    std::optional<int> m_ownFontSize;
    int m_sawScopeAs = -1;

  private:
    TSettingsStore& m_store;
    std::vector<std::string>& m_log;
    std::string m_name;
};

}  // namespace

// A change is held, written when asked, and told to every subscriber in the order they
// subscribed, with the item's section; what a subscriber changed itself is put back first and
// survives the change of another item.
TEST(SettingsStoreTest, AChangeReachesEverySubscriberWithItsSection) {
    test::TTempDir dir;
    TSettingsStore store(dir / "corvex.ini");
    std::vector<std::string> log;
    TRecordingListener grid(store, log, "grid");
    TRecordingListener collocation(store, log, "collocation");
    store.subscribe(&grid);
    store.subscribe(&collocation);
    store.subscribe(&grid);  // once only

    grid.m_ownFontSize = 14;
    store.setInteger(&TSettings::contextViewScope, "ContextViewScope", 2000, TWriteWhen::Now);
    EXPECT_EQ(log, (std::vector<std::string>{"grid:Context View/ContextViewScope",
                                             "collocation:Context View/ContextViewScope"}));
    EXPECT_EQ(grid.m_sawScopeAs, 2000);  // told after the value is held
    EXPECT_EQ(store.settings().concordanceLineFontSize, 14);
    const TIniFile ini(dir / "corvex.ini");
    EXPECT_EQ(ini.read("Context View", "Scope"), "2000");

    // Held for the exit: nothing written yet, but everybody told.
    log.clear();
    store.setString(&TSettings::concordanceLineFontName, "ConcordanceLineFontName",
                    "DejaVu Sans Mono", TWriteWhen::AtExit);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(ini.read("Concordance View", "FontName"));

    const TSettingKey key{"Concordance View", "ConcordanceLineFontName"};
    EXPECT_TRUE(key.inSection("concordance view"));
    EXPECT_FALSE(key.inSection("Context View"));
    EXPECT_TRUE(key.is("concordancelinefontname"));
    EXPECT_TRUE(TSettingKey::everything().inSection("Context View"));

    store.unsubscribe(&grid);
    log.clear();
    store.readAll();
    EXPECT_EQ(log, (std::vector<std::string>{"collocation:*"}));
    EXPECT_EQ(store.settings().contextViewScope, 2000);  // read back from the file
}

// A write that fails is no lost change: the value is held, every subscriber is told, and the
// error passes on to whoever made the change (the dialog reports it).
TEST(SettingsStoreTest, AFailedWriteStillHoldsAndTellsTheChange) {
    test::TTempDir dir;
    fs::create_directory(dir / "corvex.ini");  // a folder where the file should be
    TSettingsStore store(dir / "corvex.ini");
    std::vector<std::string> log;
    TRecordingListener panel(store, log, "panel");
    store.subscribe(&panel);

    EXPECT_THROW(store.setBoolean(&TSettings::playWAVFile, "PlayWAVFile", true, TWriteWhen::Now),
                 EIniFile);
    EXPECT_TRUE(store.settings().playWAVFile);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "panel:Search/PlayWAVFile");
}

// A new maximum of the recent list shortens the list at once.
TEST(SettingsStoreTest, TheRecentListFollowsItsMaximum) {
    test::TTempDir dir;
    TSettingsStore store(dir / "corvex.ini");
    store.readAll();
    for (const char* path : {"/a.cvx", "/b.cvx", "/c.cvx"})
        store.recentList().add(path);
    store.setInteger(&TSettings::mruListMaximum, "MRUListMaximum", 2, TWriteWhen::Now);
    EXPECT_EQ(store.recentList().items(), (std::vector<std::string>{"/c.cvx", "/b.cvx"}));
}
