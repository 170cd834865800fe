/*
 * Sets a control's value under a scoped QSignalBlocker and then runs the handler. The handler
 * therefore runs exactly once, whether or not the value changed, and never through the control's
 * own change signal.
 */
#include "platform/ControlChange.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace strovane {

namespace {

// An empty handler is skipped rather than called.
void run(const ChangeHandler& handler) {
    if (handler)
        handler();
}

} // namespace

void setValueAndRun(QAbstractSlider& slider, int value, const ChangeHandler& handler) {
    {
        const QSignalBlocker hold(slider);
        slider.setValue(value);
    }
    run(handler);
}

void setTextAndRun(QLineEdit& field, const QString& text, const ChangeHandler& handler) {
    {
        const QSignalBlocker hold(field);
        field.setText(text);
    }
    run(handler);
}

void setIndexAndRun(QComboBox& list, int index, const ChangeHandler& handler) {
    {
        const QSignalBlocker hold(list);
        list.setCurrentIndex(index);
    }
    run(handler);
}

bool setListTextAndRun(QComboBox& list, const QString& text, const ChangeHandler& handler) {
    // MatchFixedString compares whole texts without regard to case. A result of -1 means no entry
    // matched, so nothing is selected or run.
    const int index = list.findText(text, Qt::MatchFixedString);
    if (index < 0)
        return false;
    setIndexAndRun(list, index, handler);
    return true;
}

} // namespace strovane
