#include "app/OutputOptions.h"

#include "app/browse.h"
#include "platform/ControlChange.h"
#include "settings/StoredSettings.h"
#include "video/ControlStates.h"

#include <QCheckBox>
#include <QComboBox>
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

void OutputOptions::loadSettings() {
    const StoredSettings stored = loadStoredSettings();
    m_settings.format = QString::fromStdString(stored.OutFormat);
    m_settings.interval = QString::fromStdString(stored.TimeInterval);
    m_folderPath = stored.OutPath;
    m_settings.outputFolder = QFile::decodeName(QByteArray::fromStdString(m_folderPath));

    QComboBox& formats = *m_controls.formatCombo;
    if (!setListTextAndRun(formats, m_settings.format, [this] { formatChosen(); }))
        setIndexAndRun(formats, 0, [this] { formatChosen(); });
    setTextAndRun(*m_controls.outputFolderEdit, m_settings.outputFolder, [this] { outputFolderChanged(); });
}

void OutputOptions::saveSettings() const {
    saveStoredSettings({m_settings.format.toStdString(), m_settings.interval.toStdString(), m_folderPath});
}

void OutputOptions::saveEveryToggled() {
    m_states->showControlState(ControlState::SaveEveryToggled);
}

void OutputOptions::formatChosen() {
    m_settings.format = m_controls.formatCombo->currentText();
}

void OutputOptions::intervalChosen() {
    // The entry as the settings keep it, in English whatever the list shows.
    const QComboBox& intervals = *m_controls.intervalCombo;
    const QVariant stored = intervals.currentData();
    m_settings.interval = stored.isValid() ? stored.toString() : intervals.currentText();
}

void OutputOptions::outputFolderChanged() {
    m_settings.outputFolder = m_controls.outputFolderEdit->text();
    // Text cannot carry every byte a file name may hold: the stored name
    // stays while it is the folder shown, and only a folder chosen since
    // is spelt from its text.
    if (m_settings.outputFolder != QFile::decodeName(QByteArray::fromStdString(m_folderPath)))
        m_folderPath = QFile::encodeName(m_settings.outputFolder).toStdString();
}

void OutputOptions::chooseOutputFolder() {
    const QString folder =
        browse::pickFolder(*m_desktop, m_controls.window, m_controls.outputFolderEdit->text());
    if (!folder.isEmpty())
        setTextAndRun(*m_controls.outputFolderEdit, folder, [this] { outputFolderChanged(); });
}

} // namespace strovane
