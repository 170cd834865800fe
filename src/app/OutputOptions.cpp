#include "app/OutputOptions.h"

#include "app/FolderPicker.h"
#include "platform/ControlChange.h"
#include "video/ControlStates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace strovane {

OutputOptions::OutputOptions(Desktop& desktop, const OutputControls& controls, ControlStates& states)
    : m_desktop(&desktop), m_controls(controls), m_states(&states) {
    const OutputControls& c = m_controls;
    connect(c.saveEveryCheck, &QCheckBox::clicked, this, [this] { saveEveryToggled(); });
    // activated: the user's choice, also of the entry already shown.
    connect(c.formatCombo, &QComboBox::activated, this, [this] { formatChosen(); });
    connect(c.intervalCombo, &QComboBox::activated, this, [this] { intervalChosen(); });
    connect(c.browseFolderButton, &QPushButton::clicked, this, [this] { chooseOutputFolder(); });
}

namespace {

QString folderText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

void OutputOptions::loadSettings() {
    m_settings = loadStoredSettings();
    QComboBox& formats = *m_controls.formatCombo;
    if (!setListTextAndRun(formats, QString::fromStdString(m_settings.format), [this] { formatChosen(); }))
        setIndexAndRun(formats, 0, [this] { formatChosen(); });
    setTextAndRun(*m_controls.outputFolderEdit, folderText(m_settings.outputFolder),
                  [this] { outputFolderChanged(); });
}

std::optional<QString> OutputOptions::saveSettings() const {
    const SettingsSaveResult result = saveStoredSettings(m_settings);
    if (result.saved)
        return std::nullopt;
    return QCoreApplication::translate("strovane::OutputOptions", "The settings were not saved.\n\n%1: %2")
        .arg(folderText(result.file), QString::fromStdString(result.reason));
}

void OutputOptions::saveEveryToggled() {
    m_states->showControlState(ControlState::SaveEveryToggled);
}

void OutputOptions::formatChosen() {
    m_settings.format = m_controls.formatCombo->currentText().toStdString();
}

void OutputOptions::intervalChosen() {
    // The entry as the settings keep it, in English whatever the list shows.
    const QComboBox& intervals = *m_controls.intervalCombo;
    const QVariant stored = intervals.currentData();
    m_settings.interval = (stored.isValid() ? stored.toString() : intervals.currentText()).toStdString();
}

void OutputOptions::outputFolderChanged() {
    // Text cannot carry every byte a file name may hold: the stored name
    // stays while it is the folder shown, and only a folder chosen since
    // is spelt from its text.
    const QString shown = m_controls.outputFolderEdit->text();
    if (shown != folderText(m_settings.outputFolder))
        m_settings.outputFolder = QFile::encodeName(shown).toStdString();
}

void OutputOptions::chooseOutputFolder() {
    const QString folder =
        browse::pickFolder(*m_desktop, m_controls.window, m_controls.outputFolderEdit->text());
    if (!folder.isEmpty())
        setTextAndRun(*m_controls.outputFolderEdit, folder, [this] { outputFolderChanged(); });
}

} // namespace strovane
