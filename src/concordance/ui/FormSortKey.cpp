/*
 * Builds the modal Sort dialog. It has three combo boxes, one per sort level, each filled with
 * that level's keys and carrying each key's enum value as item data, plus a case check box and a
 * language list filled in enum order. setup copies the caller's values into the widgets, and keys,
 * language and caseSensitive read them back, so a caller calls setup before running the dialog and
 * reads the values after it is accepted. Sort only accepts and Cancel only rejects; the dialog
 * sorts nothing itself. Each showing centres it on its screen.
 */
#include "concordance/ui/FormSortKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace corvex {

TFormSortKey::TFormSortKey(QWidget* parent) : QDialog(parent) {
    setObjectName("FormSortKey");
    setWindowTitle(QStringLiteral("Sort"));
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral(" Sort &Key "), this);
    group->setObjectName("GroupBoxSortKey");
    auto* grid = new QGridLayout(group);
    // The ampersands make Alt+1, Alt+2 and Alt+3 move the focus to the matching buddy list.
    const char* labels[] = {"&1", "&2", "&3"};
    for (int level = 0; level < 3; ++level) {
        auto* list = new QComboBox(group);
        list->setObjectName(QStringLiteral("ComboBoxKey%1").arg(level + 1));
        // The item data is the key's integer value; setup finds it with findData and keys reads it
        // back, so neither depends on the item's position in the list.
        for (TSortKey key : sortDialogKeys(level))
            list->addItem(QString::fromUtf8(sortKeyInfo(key).menuText), static_cast<int>(key));
        auto* label = new QLabel(QString::fromLatin1(labels[level]), group);
        label->setBuddy(list);
        grid->addWidget(label, level, 0);
        grid->addWidget(list, level, 1);
        m_lists[static_cast<std::size_t>(level)] = list;
    }

    m_case = new QCheckBox(QStringLiteral("C&ase Sensitive"), this);
    m_case->setObjectName("CheckBoxCaseSensitive");
    m_language = new QComboBox(this);
    m_language->setObjectName("ComboBoxLanguage");
    for (std::size_t i = 0; i < kSortLanguageCount; ++i)
        m_language->addItem(QString::fromUtf8(sortLanguageText(static_cast<TSortLanguage>(i))));
    auto* languageLabel = new QLabel(QStringLiteral("&Language"), this);
    languageLabel->setBuddy(m_language);

    m_sort = new QPushButton(QStringLiteral("&Sort"), this);
    m_sort->setObjectName("ButtonSort");
    m_sort->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName("ButtonCancel");
    connect(m_sort, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* options = new QHBoxLayout;
    options->addWidget(m_case);
    options->addStretch();
    options->addWidget(languageLabel);
    options->addWidget(m_language);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_sort);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(options);
    layout->addLayout(buttons);
}

void TFormSortKey::setup(const std::string& target, const std::array<TSortKey, 3>& keys,
                         TSortLanguage language, bool caseSensitive) {
    m_target = target;
    for (int level = 0; level < 3; ++level) {
        QComboBox* list = m_lists[static_cast<std::size_t>(level)];
        const int i = list->findData(static_cast<int>(keys[static_cast<std::size_t>(level)]));
        // A key not offered at this level makes findData return -1, and the list then falls back
        // to its first item instead of showing no selection.
        list->setCurrentIndex(i >= 0 ? i : 0);
    }
    m_case->setChecked(caseSensitive);
    // The language's enum value is used directly as the list index.
    m_language->setCurrentIndex(static_cast<int>(language));
}

std::array<TSortKey, 3> TFormSortKey::keys() const {
    std::array<TSortKey, 3> out{};
    for (std::size_t level = 0; level < 3; ++level)
        out[level] = static_cast<TSortKey>(m_lists[level]->currentData().toInt());
    return out;
}

TSortLanguage TFormSortKey::language() const {
    // With no current item the index is -1, and max turns that into 0, the first language.
    return static_cast<TSortLanguage>(std::max(m_language->currentIndex(), 0));
}

bool TFormSortKey::caseSensitive() const {
    return m_case->isChecked();
}

void TFormSortKey::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, not on the window that opened it.
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace corvex
