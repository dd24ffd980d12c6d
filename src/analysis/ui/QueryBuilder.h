#pragma once

#include <QFrame>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/QueryDefinition.h"
#include "common/TextCodec.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace corvex {

// The visual query builder: the query tree shown as one line per row, indented by depth.
//
//   Choose records where [all v] of the following apply           the root bracket
//       [Primary Keyword v] [is v] [cat        ]                  a condition
//       [any v] of the following apply                            a bracket
//           [1L v] [is in list v] ["the", "a"  ]
//           [Keyword Distance v] [is between v] [2] and [5]
//   [Add Bracket] [Add Condition] [Delete Current Row]
//
// The field lists show the structure's field groups; each operator list offers the operators of
// its field; the value boxes appear as the operator takes values. The current row is the one
// holding the focus (or clicked); the buttons (Alt+B, Alt+C, Alt+D) add a bracket or a
// condition into the current bracket or after the current condition, and delete the current
// row. A bracket always holds a row: a new one comes with a condition, and deleting its last row
// deletes it. Tab walks the controls in row order. The tree is kept as a TQueryDefinition,
// which reads and writes the definition text.
class TQueryBuilder : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kRootText = "Choose records where @ of the following apply";
    static constexpr const char* kBracketText = "@ of the following apply";
    static constexpr const char* kAddBracketText = "Add &Bracket";
    static constexpr const char* kAddConditionText = "Add &Condition";
    static constexpr const char* kDeleteRowText = "&Delete Current Row";

    explicit TQueryBuilder(QWidget* parent = nullptr);

    // How values are shown and typed values become bytes: the encoding of the document the
    // query reads, asked for each time (another document may be opened under the builder).
    // Without a source, Auto (typed text by the rule of utf8ToBytes).
    using TEncodingSource = std::function<TTextEncoding()>;
    void setEncodingSource(TEncodingSource source);
    // The values are the text shown: when the document's encoding is no longer the one they
    // were made in (a new search or another document under the same conditions), they become
    // its bytes. Called before the definition is used; tells definitionChanged when a value
    // changed.
    void followEncoding();

    const TQueryDefinition& definition() const { return m_definition; }
    void setDefinition(TQueryDefinition definition);
    std::string definitionText() const { return m_definition.text(); }
    // Shows the query of a definition text; EQueryDefinition leaves the builder as it was.
    void setDefinitionText(std::string_view text);
    // No conditions.
    void clear();

    const TRowPath& currentPath() const { return m_current; }
    // Makes the row current and gives its first control the focus.
    void setCurrentPath(const TRowPath& path);

    // The buttons' commands.
    void addBracket();
    void addCondition();
    void deleteCurrentRow();

    // The builder's font, text colour and background (QueryPanelFont…, QueryPanelBackground…).
    void applyLook(const QFont& font, const QColor& fontColor, const QColor& background);

    // The height that shows every row and the buttons without scrolling.
    int wantedHeight() const;

    // --- Parts, for the tests: rows in the order shown, the root first ---
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int rowOf(const TRowPath& path) const;
    QWidget* rowWidget(int row) const { return m_rows.at(row).frame; }
    QComboBox* linkBox(int row) const { return m_rows.at(row).link; }
    QComboBox* fieldBox(int row) const { return m_rows.at(row).field; }
    QComboBox* operatorBox(int row) const { return m_rows.at(row).op; }
    QLineEdit* valueEdit(int row, int n) const {
        return n == 1 ? m_rows.at(row).value1 : m_rows.at(row).value2;
    }
    QPushButton* addBracketButton() const { return m_addBracket; }
    QPushButton* addConditionButton() const { return m_addCondition; }
    QPushButton* deleteRowButton() const { return m_deleteRow; }

  signals:
    // The user changed the query.
    void definitionChanged();
    // The rows were made anew (their number or look changed): wantedHeight may differ.
    void rowsChanged();

  private:
    struct TRowView {
        TRowPath path;
        QFrame* frame = nullptr;
        QComboBox* link = nullptr;  // a bracket's
        QComboBox* field = nullptr;
        QComboBox* op = nullptr;
        QLineEdit* value1 = nullptr;
        QLabel* andLabel = nullptr;
        QLineEdit* value2 = nullptr;
    };

    // Rebuilds every row from the definition (after a change of the tree's shape).
    void rebuild();
    TRowView makeRow(const TRowPath& path, const TQueryRow& row);
    void fillOperators(const TRowView& view, const TQueryRow& row);
    void showValues(const TRowView& view, const TQueryRow& row);
    void markCurrent();
    void onFocusChanged(QWidget* now);
    QWidget* firstControl(const TRowView& view) const;
    TQueryRow* rowAt(const TRowPath& path) { return m_definition.rowAt(path); }
    void edited();

    TQueryDefinition m_definition;
    TTextEncoding encoding() const;
    TEncodingSource m_encodingSource;
    TTextEncoding m_valuesEncoding = TTextEncoding::Auto;  // the values' bytes are of this
    TRowPath m_current;
    std::vector<TRowView> m_rows;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rowArea = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    QPushButton* m_addBracket = nullptr;
    QPushButton* m_addCondition = nullptr;
    QPushButton* m_deleteRow = nullptr;
};

}  // namespace corvex
