// The idle and busy states of the twelve operation controls, from one table.

#include "app/frmmain.h"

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

std::array<OperationControl, 12> operationControls(const frmmain& w) {
    return {{
        {w.cmdFile, When::Always, When::Never},
        {w.Command2, When::Always, When::Never},
        {w.cmbFormat, When::Always, When::Never},
        {w.Check1, When::Always, When::Never},
        {w.Combo1, When::IfChecked, When::Never},
        {w.Command1, When::IfChecked, When::Never},
        {w.Command3, When::Always, When::Never},
        {w.play, When::Always, When::Never},
        {w.cmdstop, When::Always, When::Always},
        {w.cmdNextFrame, When::Always, When::Never},
        {w.cmdSavePictureAs, When::Always, When::Never},
        {w.Command5, When::Always, When::Never},
    }};
}

void enableFor(QWidget* control, When when, bool checked) {
    control->setEnabled(when == When::Always || (when == When::IfChecked && checked));
}

} // namespace

void frmmain::setIdleState() {
    const bool checked = Check1->isChecked();
    for (const auto& entry : operationControls(*this))
        enableFor(entry.control, entry.idle, checked);
}

void frmmain::setBusyState() {
    for (const auto& entry : operationControls(*this))
        enableFor(entry.control, entry.busy, false);
}

} // namespace strovane
