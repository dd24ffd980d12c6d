/*
 * Runs the modal output dialog, which picks an output format and sends a target panel's selected
 * lines out by copy, save or print. setup must come before showing, because it takes the target
 * and rebuilds the format choice from the stored settings. Radio and checkbox clicks update the
 * choice object, and showChoice pushes it back to the widgets. The action buttons hand the chosen
 * style to the target, and done writes the choice back to the settings on every close.
 */
#include "concordance/ui/FormCopy.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/SettingsStore.h"

namespace corvex {

TFormCopy::TFormCopy(TSettingsStore& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setObjectName("FormCopy");
    setWindowTitle(QString::fromLatin1(kCaption));
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral(" &Format "), this);
    group->setObjectName("GroupBoxFormat");
    auto* column = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(this);
    for (int f = 0; f < kOutputFormatCount; ++f) {
        // A caption row goes in before format 3, and formats 3 onward are indented 16 pixels
        // beneath it, setting the serial-numbered formats apart.
        if (f == 3) {
            auto* label = new QLabel(QStringLiteral(" Serial Number + ..."), group);
            column->addWidget(label);
        }
        auto* radio = new QRadioButton(QString::fromLatin1(outputFormatCaption(f)), group);
        radio->setObjectName(QStringLiteral("RadioButtonFormat%1").arg(f));
        // The button id is the format number, which idClicked passes straight to the choice
        // object.
        buttons->addButton(radio, f);
        auto* row = new QHBoxLayout;
        row->addSpacing(f >= 3 ? 16 : 0);
        row->addWidget(radio);
        column->addLayout(row);
        m_formats[static_cast<std::size_t>(f)] = radio;
    }
    connect(buttons, &QButtonGroup::idClicked, this, [this](int f) {
        m_choice.select(f);
        // Both widgets are re-read from the choice after select, so they always show what the
        // choice holds. setChecked does not emit clicked, so this cannot loop back into these
        // handlers.
        showChoice();
    });

    m_default = new QCheckBox(QStringLiteral("Use this Format as &Default"), this);
    m_default->setObjectName("CheckBoxDefault");
    connect(m_default, &QCheckBox::clicked, this, [this](bool on) {
        m_choice.setUseAsDefault(on);
        showChoice();
    });

    m_copy = new QPushButton(QStringLiteral("Co&py"), this);
    m_copy->setObjectName("ButtonCopy");
    m_copy->setDefault(true);
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName("ButtonSave");
    m_print = new QPushButton(QStringLiteral("&Print"), this);
    m_print->setObjectName("ButtonPrint");
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName("ButtonClose");
    connect(m_copy, &QPushButton::clicked, this, [this] { run(TOutputTarget::TAction::Copy); });
    connect(m_save, &QPushButton::clicked, this, [this] { run(TOutputTarget::TAction::Save); });
    connect(m_print, &QPushButton::clicked, this, [this] { run(TOutputTarget::TAction::Print); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(m_copy);
    side->addWidget(m_save);
    side->addWidget(m_print);
    side->addStretch();
    side->addWidget(m_close);
    auto* left = new QVBoxLayout;
    left->addWidget(group);
    left->addWidget(m_default);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);
}

void TFormCopy::setup(const std::string& targetName, TOutputTarget* target) {
    m_targetName = targetName;
    m_target = target;
    const TSettings& s = m_settings.values();
    // The choice is rebuilt from the stored settings at each setup, so the dialog opens on the
    // last saved selected and default formats.
    m_choice = TOutputFormatChoice(s.selectedFormat, s.defaultFormat);
    showChoice();
}

void TFormCopy::showChoice() {
    m_formats[static_cast<std::size_t>(m_choice.selected())]->setChecked(true);
    m_default->setChecked(m_choice.useAsDefault());
}

void TFormCopy::run(TOutputTarget::TAction action) {
    const auto style = outputStyleOfFormat(m_choice.selected());
    // Nothing is sent when no target was set or the selected format has no style, yet the dialog
    // still closes. Serial numbering is set before runOutput so this output uses it.
    if (m_target && style) {
        m_target->setSerialNumbers(style->serial);
        m_target->runOutput(action, style->variant);
    }
    accept();
}

void TFormCopy::done(int result) {
    // The choices are kept however the dialog closes.
    TSettings& s = m_settings.values();
    // Both the in-memory settings and the registry items are written, so the current run and later
    // runs see the same formats.
    s.selectedFormat = m_choice.selected();
    s.defaultFormat = m_choice.defaultFormat();
    m_settings.registry().item("SelectedFormat").writeInteger(s.selectedFormat);
    m_settings.registry().item("DefaultFormat").writeInteger(s.defaultFormat);
    QDialog::done(result);
}

void TFormCopy::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is centred after the base showEvent, on its screen's available area; centring is
    // skipped when there is no screen.
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace corvex
