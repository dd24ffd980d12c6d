#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "concordance/OutputText.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace corvex {

class TSettingsStore;

// A panel whose selected lines the output dialog sends out: the main result panel, and the
// query result panel with its own lines.
class TOutputTarget {
  public:
    enum class TAction { Copy, Save, Print };
    virtual ~TOutputTarget() = default;
    // Serial numbers on (formats 3 to 5) or off for the next output.
    virtual void setSerialNumbers(bool on) = 0;
    // Copies, saves or prints the selected lines in the variant.
    virtual void runOutput(TAction action, TOutputVariant variant) = 0;
};

// The output dialog "Copy/Save/Print Concordance Lines": six format radios, "Use this Format
// as &Default" and the buttons "Co&py", "&Save", "&Print", "&Close". It starts on the stored
// SelectedFormat and writes SelectedFormat and DefaultFormat back however it closes.
class TFormCopy : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Copy/Save/Print Concordance Lines";

    TFormCopy(TSettingsStore& settings, QWidget* parent = nullptr);

    // The caller's target name ("MainResult" or "Query") and the panel that does the output.
    void setup(const std::string& targetName, TOutputTarget* target);
    const std::string& targetName() const { return m_targetName; }
    const TOutputFormatChoice& choice() const { return m_choice; }

    QRadioButton* formatButton(int format) const {
        return m_formats[static_cast<std::size_t>(format)];
    }
    QCheckBox* defaultBox() const { return m_default; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* closeButton() const { return m_close; }

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showChoice();
    void run(TOutputTarget::TAction action);

    TSettingsStore& m_settings;
    std::string m_targetName;
    TOutputTarget* m_target = nullptr;
    TOutputFormatChoice m_choice{0, 0};
    std::array<QRadioButton*, kOutputFormatCount> m_formats{};
    QCheckBox* m_default = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace corvex
