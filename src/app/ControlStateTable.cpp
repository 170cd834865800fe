/*
 * Sets the enabled state of the main window's thirteen controls from a table with a row per
 * control and a column per ControlState. showControlState reads the state's column and applies
 * each entry, and videoChangeAllowed reads the browse button's current enabled state back.
 */
#include "app/ControlStateTable.h"

#include <QCheckBox>
#include <array>
#include <cstddef>

namespace strovane {

namespace {

// The table's columns, in the order of ControlState.
constexpr std::size_t StateCount = static_cast<std::size_t>(ControlState::AfterRun) + 1;

} // namespace

struct ControlStateTable::Row {
    QWidget* control;
    // Indexed by the state's underlying value, so the column order must follow the enum, with
    // AfterRun last.
    std::array<When, StateCount> when;
};

ControlStateTable::ControlStateTable(const Controls& controls) : m_controls(controls) {
    constexpr When A = When::Always, N = When::Never, C = When::IfChecked, K = When::Keep;
    const Controls& c = m_controls;
    // For example, in Idle (the third column) the interval list reads C, so it is enabled only
    // when the save-every box is ticked.
    m_rows = {
        // Built, Starting, Idle, SaveEveryToggled, PlayingAndSaving, PlayAndSaveRefused,
        // Playing, Rewinding, ExtractingAll, AfterRun
        {c.videoPathEdit, {N, K, K, K, K, K, K, K, K, K}},
        {c.outputFolderEdit, {K, N, K, K, K, K, K, K, K, K}},
        {c.browseVideoButton, {K, K, A, K, N, A, A, K, N, A}},
        {c.browseFolderButton, {K, K, A, K, N, A, A, K, N, A}},
        {c.formatCombo, {K, K, A, K, N, A, A, K, N, A}},
        {c.saveEveryCheck, {K, K, A, K, N, A, N, N, K, K}},
        {c.intervalCombo, {K, N, C, C, N, A, N, N, K, K}},
        {c.playAndSaveButton, {K, N, C, C, N, A, N, N, N, N}},
        {c.extractAllButton, {K, K, A, K, N, A, A, K, K, A}},
        {c.playButton, {K, K, A, K, N, A, A, K, N, A}},
        {c.stopButton, {K, A, A, K, A, K, A, K, N, A}},
        {c.saveFrameButton, {K, K, A, K, N, A, A, K, N, A}},
        {c.videoInfoButton, {K, K, A, K, N, A, A, K, N, A}},
    };
}

ControlStateTable::~ControlStateTable() = default;

void ControlStateTable::showControlState(ControlState state) {
    // Read once per call: IfChecked entries follow the box as it is now, so ticking it later needs
    // another call, the SaveEveryToggled column.
    const bool checked = m_controls.saveEveryCheck->isChecked();
    for (const Row& row : m_rows) {
        const When when = row.when[static_cast<std::size_t>(state)];
        if (when != When::Keep)
            row.control->setEnabled(when == When::Always || (when == When::IfChecked && checked));
    }
}

// The browse button stands in for the answer: enabled in Idle, PlayAndSaveRefused, Playing and
// AfterRun, disabled in PlayingAndSaving and ExtractingAll, and left as it was in the other
// states.
bool ControlStateTable::videoChangeAllowed() const {
    return m_controls.browseVideoButton->isEnabled();
}

} // namespace strovane
