#pragma once
// The one table of which of the main window's controls may be used in each
// state. Every change of a control's enabled state in the program goes
// through it.

#include "video/ControlStates.h"

#include <vector>

class QCheckBox;
class QWidget;

namespace strovane {

class ControlStateTable : public ControlStates {
public:
    // The controls whose enabled state the states set.
    struct Controls {
        QWidget* videoPathEdit;
        QWidget* outputFolderEdit;
        QWidget* browseVideoButton;
        QWidget* browseFolderButton;
        QWidget* formatCombo;
        QCheckBox* saveEveryCheck;
        QWidget* intervalCombo;
        QWidget* playAndSaveButton;
        QWidget* extractAllButton;
        QWidget* playButton;
        QWidget* stopButton;
        QWidget* saveFrameButton;
        QWidget* videoInfoButton;
    };

    explicit ControlStateTable(const Controls& controls);
    ~ControlStateTable();
    ControlStateTable(const ControlStateTable&) = delete;
    ControlStateTable& operator=(const ControlStateTable&) = delete;

    void showControlState(ControlState state) override;
    bool videoChangeAllowed() const override;

private:
    // Keep: the state leaves the control as it is.
    enum class When : unsigned char { Always, Never, IfChecked, Keep };
    struct Row;

    Controls m_controls;
    std::vector<Row> m_rows;
};

} // namespace strovane
