// The states of the eleven operation controls, from one table.

#include "app/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <array>

namespace strovane {

namespace {

// Keep: the state leaves the control as it is.
enum class When { Always, Never, IfChecked, Keep };

// One entry per control, with what each of four states does to its enabled state.
struct OperationControl {
    QWidget* control;
    When idle;
    When busy;
    When playing;
    When rewinding;
};

// Rebuilt from the window's current control pointers on each call; the array's count must match
// the number of rows.
std::array<OperationControl, 11> operationControls(const MainWindow& w) {
    using enum When;
    return {{
        // control              idle       busy    playing rewinding
        {w.browseVideoButton, Always, Never, Always, Keep},
        {w.browseFolderButton, Always, Never, Always, Keep},
        {w.formatCombo, Always, Never, Always, Keep},
        {w.saveEveryCheck, Always, Never, Never, Never},
        {w.intervalCombo, IfChecked, Never, Never, Never},
        {w.playAndSaveButton, IfChecked, Never, Never, Never},
        {w.extractAllButton, Always, Never, Always, Keep},
        {w.playButton, Always, Never, Always, Keep},
        {w.stopButton, Always, Always, Always, Keep},
        {w.saveFrameButton, Always, Never, Always, Keep},
        {w.videoInfoButton, Always, Never, Always, Keep},
    }};
}

// Picks the entry's column for the state; a value outside the four cases falls through to Keep
// below.
When whenIn(const OperationControl& entry, ControlState state) {
    switch (state) {
    case ControlState::Idle:
        return entry.idle;
    case ControlState::Busy:
        return entry.busy;
    case ControlState::Playing:
        return entry.playing;
    case ControlState::Rewinding:
        return entry.rewinding;
    }
    // Keep leaves the control untouched, so such a state changes nothing.
    return When::Keep;
}

} // namespace

// Applies each entry's setting for the state, reading the check box once; in Busy, for example,
// only the stop button stays enabled.
void MainWindow::showControlState(ControlState state) {
    const bool checked = saveEveryCheck->isChecked();
    for (const auto& entry : operationControls(*this)) {
        const When when = whenIn(entry, state);
        if (when != When::Keep)
            entry.control->setEnabled(when == When::Always || (when == When::IfChecked && checked));
    }
}

} // namespace strovane
