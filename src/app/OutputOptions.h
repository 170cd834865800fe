#pragma once
// The output options part: the output format, the play-and-save interval and
// the output folder. Each handler copies its control's value into the
// settings, which are read at start-up and stored at shutdown. The settings
// are the store's plain text; the handlers convert at the controls.

#include "settings/StoredSettings.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace strovane {

class ControlStates;
class Desktop;

// The window's controls the output options work with.
struct OutputControls {
    QWidget* window; // owns the folder picker
    QCheckBox* saveEveryCheck;
    QComboBox* intervalCombo;
    QComboBox* formatCombo;
    QLineEdit* outputFolderEdit;
    QPushButton* browseFolderButton;
};

class OutputOptions : public QObject {
public:
    OutputOptions(Desktop& desktop, const OutputControls& controls, ControlStates& states);

    const StoredSettings& settings() const { return m_settings; }
    // The output folder as the file system names it: the stored bytes while
    // the folder shown is the stored one, which its text may not spell
    // exactly (a name that is not UTF-8 shows with stand-ins).
    const std::string& outputFolderPath() const { return m_settings.outputFolder; }
    // Whether frames flagged interlaced are deinterlaced.
    bool deinterlace() const { return m_settings.deinterlace == "1"; }
    void setDeinterlace(bool on) { m_settings.deinterlace.assign(1, on ? '1' : '0'); }

    // Reads the stored settings and shows the format and the folder. A stored
    // format that names no entry cannot be shown; the first entry stands in,
    // so the format in use is always one the list offers. The stored interval
    // is kept but never shown.
    void loadSettings();
    // Stores the settings. When they were not stored: the message for the
    // user, naming the settings file and the reason.
    std::optional<QString> saveSettings() const;

    void saveEveryToggled();
    void formatChosen();
    void intervalChosen();
    void outputFolderChanged();
    void chooseOutputFolder();

private:
    Desktop* m_desktop;
    OutputControls m_controls;
    ControlStates* m_states;
    StoredSettings m_settings;
};

} // namespace strovane
