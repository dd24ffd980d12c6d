#pragma once

#include <QDialog>

#include <array>

#include "analysis/Collocation.h"
#include "analysis/ui/DictionaryControls.h"
#include "common/ui/CommandGuard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvex {

class TSettingsStore;
class TPrompter;

// The options of one collocation run: a tree of the pages "Sheet View", "Dictionary" and
// "Picture View" on the left, the page on the right, and "&Sheet", "&Picture", "&Cancel".
// "&Sheet" takes the sheet range and the dictionaries (which it also writes to the settings at
// once); "&Picture" takes the picture range and the number of words; "&Cancel" and Esc take
// nothing. Made afresh for every request, it shows the choices it is given.
class TFormCollocationSettings : public QDialog {
    Q_OBJECT
  public:
    enum class TPage { SheetView, Dictionary, PictureView };
    enum class TOutcome { Cancelled, SheetChosen, PictureChosen };

    static constexpr const char* kSheetCaption = "Make Sheet View";
    static constexpr const char* kPictureCaption = "Make Picture View";

    // A closing button that fails (a settings file that cannot be written) says why through the
    // prompter and leaves the dialog open.
    TFormCollocationSettings(TSettingsStore& settings, TPrompter& prompter,
                             const TCollocationChoices& choices, TPage page,
                             QWidget* parent = nullptr);

    TOutcome outcome() const { return m_outcome; }
    // The choices with what the closing button took.
    const TCollocationChoices& choices() const { return m_choices; }

    TPage page() const { return m_page; }
    void selectPage(TPage page);

    // --- Parts, for the tests ---
    QTreeWidget* tree() const { return m_tree; }
    QRadioButton* sheetRangeButton(int k) const {
        return m_sheetRange[static_cast<std::size_t>(5 - k)];
    }
    QRadioButton* pictureRangeButton(int k) const {
        return m_pictureRange[static_cast<std::size_t>(5 - k)];
    }
    QSpinBox* wordCountBox() const { return m_wordCount; }
    QCheckBox* useInclusionBox() const { return m_dictionaries->useInclusionBox(); }
    QCheckBox* useExclusionBox() const { return m_dictionaries->useExclusionBox(); }
    QComboBox* inclusionList() const { return m_dictionaries->inclusionList(); }
    QComboBox* exclusionList() const { return m_dictionaries->exclusionList(); }
    QPushButton* sheetButton() const { return m_sheet; }
    QPushButton* pictureButton() const { return m_picture; }
    QPushButton* cancelButton() const { return m_cancel; }

  signals:
    // The user chose another name in either dictionary list.
    void dictionaryListChanged();

  private:
    QWidget* buildRangePage(std::array<QRadioButton*, 5>& buttons, const char* prefix,
                            TPositionRange range);
    QWidget* buildDictionaryPage();
    // Both lists filled anew from the folder, the names and boxes from the settings.
    void fillDictionaryPage();
    void onTreeItem(QTreeWidgetItem* item);
    void SheetButtonClick();
    void PictureButtonClick();
    static TPositionRange rangeOf(const std::array<QRadioButton*, 5>& buttons);

    TSettingsStore& m_settings;
    TCommandGuard m_guard;
    TCollocationChoices m_choices;
    TOutcome m_outcome = TOutcome::Cancelled;
    TPage m_page = TPage::SheetView;

    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::array<QRadioButton*, 5> m_sheetRange{};
    std::array<QRadioButton*, 5> m_pictureRange{};
    QSpinBox* m_wordCount = nullptr;
    TDictionaryControls* m_dictionaries = nullptr;
    QPushButton* m_sheet = nullptr;
    QPushButton* m_picture = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace corvex
