#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/TextCodec.h"
#include "concordance/ContextBlock.h"
#include "concordance/ContextMarker.h"
#include "concordance/RtfWriter.h"
#include "concordance/ui/ByteText.h"

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QTextEdit;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace corvex {

class TPrompter;

// The context view under the concordance grid: the corpus text around the focused hit in a
// read-only, word-wrapped text view, the keyword in bold in its colour, the secondary keyword
// in bold, the mark box's string marked in bold wherever it occurs; with its tool bar (menus,
// copy, tag jump, line navigation, mark box, layout steps).
//
// The view shows a context block the panel reads for it; it keeps the block's bytes and spans,
// so copies and saves go out as the corpus bytes, not as text round-tripped through the screen.
class TContextView : public QWidget {
    Q_OBJECT
  public:
    enum class TToolBarPosition { Top, Bottom, Hide };

    struct TLook {
        QFont font = QFont(QStringLiteral("Arial"), 9);
        QColor text = Qt::black;
        QColor background = Qt::white;
        QColor keyword = Qt::red;
        int lineSpace = 20;  // pixels per line
    };

    // `conceptFolder` holds cptdic.dat, through which mark strings are expanded.
    TContextView(const std::filesystem::path& conceptFolder, TPrompter& prompter,
                 QWidget* parent = nullptr);
    ~TContextView() override;

    void setLook(const TLook& look);
    const TLook& look() const { return m_look; }
    // One of the scope menu's values ticks its item; any other value ticks none.
    void setScope(int scope);
    int scope() const { return m_scope; }
    void setToolBarPosition(TToolBarPosition position);
    TToolBarPosition toolBarPosition() const { return m_toolBarPosition; }

    // Shows a block: text, highlights, marks, then the caret on the keyword with the keyword's
    // line near the middle, all without an intermediate repaint.
    void showBlock(TContextBlock block, TTextEncoding encoding);
    // The document's Shift-JIS words were read by character: marks "as word" read them so.
    void setJapaneseWords(bool on);
    void clear();
    const TContextBlock& block() const { return m_block; }
    // The QString range of the keyword and of the secondary keyword, and the marked ranges.
    std::pair<int, int> keywordRange() const;
    std::pair<int, int> secondaryRange() const;
    std::vector<std::pair<int, int>> markRanges() const;

    // The mark box's text goes to the front of its history; the panel refreshes the view.
    void commitMarkBox();
    const TMarkHistory& markHistory() const { return m_history; }
    TContextMarker& marker() { return *m_marker; }

    // Copying and saving (the copy button and the copy menu).
    void copyAllRich();
    void copyPlain();
    void copyRtf();
    void savePlain();
    void saveRtf();
    // The RTF of the whole text, or of the selection.
    std::string rtf(bool selectionOnly) const;

    void setNavigationEnabled(bool first, bool last);
    void setLayoutButtons(bool upEnabled, bool downEnabled);

    // "&Font ..." asks through this (a test answers without a dialog).
    using TFontChooser = std::function<std::optional<QFont>(QWidget*, const QFont&)>;
    void setFontChooser(TFontChooser chooser) { m_fontChooser = std::move(chooser); }

    QTextEdit* textEdit() const { return m_text; }
    QComboBox* markBox() const { return m_markBox; }
    QToolBar* toolBar() const { return m_toolBar; }
    QMenu* contextMenu() const { return m_contextMenu; }
    QMenu* copyMenu() const { return m_copyMenu; }
    QAction* scopeAction(int scope) const;
    QAction* markAsWordAction() const { return m_markAsWord; }
    QAction* markCaseInsensitiveAction() const { return m_markCase; }
    QAction* toolBarPositionAction(TToolBarPosition position) const;

  signals:
    // The view should be read again for the focused hit (scope, font, mark changed).
    void refreshRequested();
    void firstRequested();
    void previousRequested();
    void nextRequested();
    void lastRequested();
    void tagJumpRequested();
    void layoutUpRequested();
    void layoutDownRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildToolBar();
    void buildMenus();
    void applyFormats();
    void scrollToKeyword();
    void setFontSize(int size);
    std::pair<std::size_t, std::size_t> selectedBytes() const;
    std::string plainText(bool selectionOnly) const;
    void putOnClipboard(const std::string& rtf, const QString& plain);
    void saveBytes(const std::string& bytes, bool rtfFilter);
    std::vector<TRtfSpan> rtfSpans() const;

    TPrompter& m_prompter;
    std::unique_ptr<TContextMarker> m_marker;
    TMarkHistory m_history;
    TLook m_look;
    int m_scope = 500;
    TToolBarPosition m_toolBarPosition = TToolBarPosition::Bottom;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
    TContextBlock m_block;
    TDecodedText m_decoded;
    std::vector<TSpan> m_marks;
    TFontChooser m_fontChooser;

    QVBoxLayout* m_layout = nullptr;
    QToolBar* m_toolBar = nullptr;
    QTextEdit* m_text = nullptr;
    QComboBox* m_markBox = nullptr;
    QMenu* m_contextMenu = nullptr;
    QMenu* m_copyMenu = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    std::vector<QAction*> m_scopeActions;
    QAction* m_markAsWord = nullptr;
    QAction* m_markCase = nullptr;
    std::array<QAction*, 3> m_positionActions{};
};

}  // namespace corvex
