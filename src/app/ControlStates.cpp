// The idle and busy states of the twelve operation controls, from one table.

#include "app/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <array>

namespace strovane {

namespace {

enum class When { Always, Never, IfChecked };

struct OperationControl {
    QWidget* control;
    When idle;
    When busy;
};

std::array<OperationControl, 12> operationControls(const MainWindow& w) {
    return {{
        {w.browseVideoButton, When::Always, When::Never},
        {w.browseFolderButton, When::Always, When::Never},
        {w.formatCombo, When::Always, When::Never},
        {w.saveEveryCheck, When::Always, When::Never},
        {w.intervalCombo, When::IfChecked, When::Never},
        {w.playAndSaveButton, When::IfChecked, When::Never},
        {w.extractAllButton, When::Always, When::Never},
        {w.playButton, When::Always, When::Never},
        {w.stopButton, When::Always, When::Always},
        {w.nextFrameButton, When::Always, When::Never},
        {w.saveFrameButton, When::Always, When::Never},
        {w.videoInfoButton, When::Always, When::Never},
    }};
}

void enableFor(QWidget* control, When when, bool checked) {
    control->setEnabled(when == When::Always || (when == When::IfChecked && checked));
}

} // namespace

void MainWindow::setIdleState() {
    const bool checked = saveEveryCheck->isChecked();
    for (const auto& entry : operationControls(*this))
        enableFor(entry.control, entry.idle, checked);
}

void MainWindow::setBusyState() {
    for (const auto& entry : operationControls(*this))
        enableFor(entry.control, entry.busy, false);
}

} // namespace strovane
