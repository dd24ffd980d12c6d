/*
 * Answers the prompter's questions with modal Qt dialogs over m_parent: message boxes for inform
 * and ask, file and folder dialogs, a combined font-and-colour dialog and the stock colour dialog.
 * Helpers turn the prompter's kinds, answers and filters into Qt's icons, button texts, roles and
 * filter strings. An empty caption falls back to the application name, or to a fixed title for the
 * font and colour dialogs. A cancelled chooser returns std::nullopt. Colours cross this boundary
 * as 0x00BBGGRR integers, converted through QtColor.h.
 */
#include "common/ui/QtPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/QtColor.h"

namespace corvex {

namespace {

QMessageBox::Icon iconOf(TMsgKind kind) {
    switch (kind) {
        case TMsgKind::Warning: return QMessageBox::Warning;
        case TMsgKind::Error: return QMessageBox::Critical;
        case TMsgKind::Confirmation: return QMessageBox::Question;
        // Information and any kind not listed above show the information icon.
        default: return QMessageBox::Information;
    }
}

QString captionOf(const std::string& caption) {
    return caption.empty() ? QApplication::applicationName() : QString::fromStdString(caption);
}

QString filterText(const std::vector<TFileFilter>& filters) {
    QStringList parts;
    for (const auto& f : filters) {
        // Qt reads the patterns from the parentheses at the end; a description that already
        // ends with them ("CVX File (*.cvx)") is shown as it is. The designed text opens them
        // with a full-width parenthesis ("CVX File （*.cvx)"), which Qt does not read: it
        // becomes the ASCII one rather than getting the patterns a second time.
        QString description = QString::fromStdString(f.description);
        const QString pattern = QString::fromStdString(f.pattern) + ")";
        const QString fullWidth = QChar(0xFF08) + pattern;
        if (description.endsWith(fullWidth))
            description = description.left(description.size() - fullWidth.size()) + "(" + pattern;
        // A description "CVX File" with the pattern "*.cvx" becomes "CVX File (*.cvx)". "CVX File
        // （*.cvx)" first gets its full-width parenthesis replaced and then ends in the same way,
        // so it is left alone.
        const QString patterns = "(" + pattern;
        parts << (description.endsWith(patterns) ? description : description + " " + patterns);
    }
    // Qt separates name filters with ";;". saveFileNameWithFilter splits on it again to match
    // entries by index, so the entries keep the filters' order.
    return parts.join(";;");
}

QString buttonText(TAnswer a) {
    switch (a) {
        case TAnswer::Ok: return QStringLiteral("OK");
        case TAnswer::Cancel: return QStringLiteral("Cancel");
        case TAnswer::Yes: return QStringLiteral("&Yes");
        case TAnswer::No: return QStringLiteral("&No");
        case TAnswer::YesToAll: return QStringLiteral("Yes to &All");
    }
    // Only a value outside the enumeration gets here, and it gets an empty text.
    return {};
}

QMessageBox::ButtonRole roleOf(TAnswer a) {
    switch (a) {
        case TAnswer::Ok:
        case TAnswer::Yes:
        // Ok, Yes and Yes to All share YesRole. The role decides where the message box places the
        // button.
        case TAnswer::YesToAll: return QMessageBox::YesRole;
        case TAnswer::No: return QMessageBox::NoRole;
        case TAnswer::Cancel: return QMessageBox::RejectRole;
    }
    return QMessageBox::AcceptRole;
}

// A 24 by 12 swatch filled with the colour and edged in grey, so that a colour close to the list's
// background still shows.
QIcon swatch(std::int32_t color) {
    QPixmap pm(24, 12);
    pm.fill(toQColor(color));
    QPainter p(&pm);
    p.setPen(Qt::gray);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

}  // namespace

void TQtPrompter::inform(const std::string& caption, const std::string& text, TMsgKind kind) {
    QMessageBox box(iconOf(kind), captionOf(caption), QString::fromStdString(text),
                    QMessageBox::Ok, m_parent);
    box.exec();
}

TAnswer TQtPrompter::ask(const std::string& caption, const std::string& text, TMsgKind kind,
                         const std::vector<TAnswer>& buttons) {
    QMessageBox box(iconOf(kind), captionOf(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, m_parent);
    std::vector<std::pair<QAbstractButton*, TAnswer>> map;
    // The buttons appear in the order given, and the first one becomes the default, so Return
    // picks it.
    for (TAnswer a : buttons) map.emplace_back(box.addButton(buttonText(a), roleOf(a)), a);
    if (!map.empty()) box.setDefaultButton(qobject_cast<QPushButton*>(map.front().first));
    box.exec();
    for (const auto& [button, answer] : map)
        if (box.clickedButton() == button) return answer;
    // Closed with Esc or the window's close button.
    for (TAnswer a : {TAnswer::Cancel, TAnswer::No})
        for (TAnswer b : buttons)
            if (a == b) return a;
    // When neither Cancel nor No was offered, the last button given stands for the close, and with
    // no buttons at all the answer is Ok. Esc on [Yes, No, Cancel] gives Cancel, on [Yes, Cancel,
    // No] also Cancel, and on [Yes, YesToAll] gives YesToAll.
    return buttons.empty() ? TAnswer::Ok : buttons.back();
}

std::optional<std::string> TQtPrompter::openFileName(const std::string& caption,
                                                     const std::string& folder,
                                                     const std::vector<TFileFilter>& filters) {
    QString name = QFileDialog::getOpenFileName(m_parent, captionOf(caption),
                                                QString::fromStdString(folder),
                                                filterText(filters));
    // The dialog returns an empty name when it is cancelled.
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

std::optional<std::string> TQtPrompter::saveFileName(const std::string& caption,
                                                     const std::string& initialPath,
                                                     const std::vector<TFileFilter>& filters) {
    QFileDialog dialog(m_parent, captionOf(caption), QString::fromStdString(initialPath),
                       filterText(filters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!filters.empty()) {
        // The suffix comes from the first filter. "*.cvx" loses "*." and gives "cvx", which the
        // dialog appends to a name typed without an extension. "*.*" leaves "*", which contains a
        // wildcard, so no suffix is set.
        QString ext = QString::fromStdString(filters.front().pattern);
        ext.remove(QStringLiteral("*."));
        if (!ext.contains('*')) dialog.setDefaultSuffix(ext);
    }
    // An accepted dialog with no selected file counts as a cancel as well.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> TQtPrompter::saveFileNameWithFilter(
    const std::string& caption, const std::string& initialPath,
    const std::vector<TFileFilter>& filters, std::size_t selectedFilter) {
    QFileDialog dialog(m_parent, captionOf(caption), QString::fromStdString(initialPath),
                       filterText(filters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The extension follows the filter shown.
    auto suffixOf = [&filters](std::size_t i) {
        // An index past the filters gives an empty suffix. That includes indexOf's -1, which turns
        // huge when cast to size_t, so a filter text that is not found clears the suffix.
        QString ext = i < filters.size() ? QString::fromStdString(filters[i].pattern) : QString();
        ext.remove(QStringLiteral("*."));
        return ext.contains('*') ? QString() : ext;
    };
    // Splitting the joined filter string recovers each entry exactly as the dialog shows it, so a
    // filter can be picked by index and a chosen filter's text mapped back to one.
    const QStringList names = filterText(filters).split(QStringLiteral(";;"));
    if (selectedFilter < static_cast<std::size_t>(names.size()))
        dialog.selectNameFilter(names[static_cast<qsizetype>(selectedFilter)]);
    // An out-of-range selectedFilter selects no filter and sets an empty suffix.
    dialog.setDefaultSuffix(suffixOf(selectedFilter));
    // Choosing another filter in the dialog switches the default suffix to that filter's
    // extension.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &names, &suffixOf](const QString& filter) {
                         dialog.setDefaultSuffix(
                             suffixOf(static_cast<std::size_t>(names.indexOf(filter))));
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> TQtPrompter::folderName(const std::string& caption,
                                                   const std::string& folder) {
    QString name = QFileDialog::getExistingDirectory(m_parent, captionOf(caption),
                                                     QString::fromStdString(folder));
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

std::optional<std::string> TQtPrompter::openOrNewFileName(const std::string& caption,
                                                          const std::string& folder,
                                                          const std::vector<TFileFilter>& filters,
                                                          const std::string& defaultSuffix) {
    QFileDialog dialog(m_parent, captionOf(caption), QString::fromStdString(folder),
                       filterText(filters));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile together with AcceptOpen lets the user name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    // Loops until the user cancels, picks an existing file, or confirms creating a new one.
    // Answering No reopens the same dialog, with its folder and text kept.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString name = dialog.selectedFiles().front();
        if (QFileInfo::exists(name)) return name.toStdString();
        const QString text = name + QStringLiteral("\nThis file does not exist. Create it?");
        QMessageBox box(QMessageBox::Question, captionOf(caption), text,
                        QMessageBox::Yes | QMessageBox::No, m_parent);
        if (box.exec() == QMessageBox::Yes) return name.toStdString();
    }
}

std::optional<TFontChoice> TQtPrompter::askFont(const std::string& caption,
                                                const TFontChoice& initial,
                                                const std::vector<TColorChoice>& colors) {
    QDialog dialog(m_parent);
    dialog.setObjectName("FontDialog");
    dialog.setWindowTitle(caption.empty() ? QStringLiteral("Font") : captionOf(caption));
    auto* layout = new QVBoxLayout(&dialog);

    // The font dialog as a part of ours, so that the colour list sits under it as one form.
    auto* fonts = new QFontDialog(&dialog);
    // NoButtons hides the font dialog's own OK and Cancel, since the outer dialog's buttons end
    // it. A native dialog cannot be embedded, and Qt::Widget makes it a child rather than a
    // separate window.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    QFont start(QString::fromStdString(initial.name));
    // A size of zero or less keeps the font's default point size.
    if (initial.size > 0) start.setPointSize(initial.size);
    fonts->setSizeGripEnabled(false);
    fonts->setCurrentFont(start);
    // A family that is not installed shows as its stand-in; it stays as it is unless the user
    // picks another family.
    const QString shownFamily = fonts->currentFont().family();
    layout->addWidget(fonts);

    QComboBox* colorBox = nullptr;
    if (!colors.empty()) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("&Color:"), &dialog);
        colorBox = new QComboBox(&dialog);
        colorBox->setObjectName("FontColorBox");
        int current = -1;  // a colour not offered shows no entry and stays as it is
        for (const TColorChoice& c : colors) {
            // If two entries have the initial colour, the later one is the one selected.
            if (c.value == initial.color) current = colorBox->count();
            colorBox->addItem(swatch(c.value), QString::fromStdString(c.name), c.value);
        }
        colorBox->setCurrentIndex(current);
        label->setBuddy(colorBox);
        row->addWidget(label);
        row->addWidget(colorBox);
        row->addStretch();
        layout->addLayout(row);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = fonts->currentFont();
    TFontChoice out;
    // When the user left the shown family alone, the stored name is kept. So a family stored as
    // "X" that is not installed and shows as a substitute is saved back as "X". An empty stored
    // name always takes the chosen family.
    out.name = chosen.family() == shownFamily && !initial.name.empty()
                   ? initial.name
                   : chosen.family().toStdString();
    // pointSize() is -1 for a font sized in pixels, and the initial size is kept in that case.
    out.size = chosen.pointSize() > 0 ? chosen.pointSize() : initial.size;
    // The colour is the selected entry's data, or the initial colour when there was no list or no
    // entry is selected.
    out.color = colorBox && colorBox->currentIndex() >= 0 ? colorBox->currentData().toInt()
                                                          : initial.color;
    return out;
}

std::optional<std::int32_t> TQtPrompter::askColor(const std::string& caption,
                                                  std::int32_t initial) {
    const QColor c = QColorDialog::getColor(
        toQColor(initial), m_parent, caption.empty() ? QStringLiteral("Color") : captionOf(caption));
    // getColor returns an invalid colour when cancelled.
    if (!c.isValid()) return std::nullopt;
    return fromQColor(c);
}

// The same filter string the dialogs here are given, for callers outside this file.
QString fileDialogFilter(const std::vector<TFileFilter>& filters) {
    return filterText(filters);
}

}  // namespace corvex
