#pragma once
// Program-made changes of a control's value. Each helper sets the value with
// the control's own signals held back and then runs the given change handler
// once, also when the value did not change: code that sets the slider to 0
// always gets its seek. User-made changes reach the handlers through the
// signals the window connects.

#include <QString>
#include <functional>

class QAbstractSlider;
class QComboBox;
class QLineEdit;

namespace strovane {

using ChangeHandler = std::function<void()>;

void setValueAndRun(QAbstractSlider& slider, int value, const ChangeHandler& handler);
void setTextAndRun(QLineEdit& field, const QString& text, const ChangeHandler& handler);
void setIndexAndRun(QComboBox& list, int index, const ChangeHandler& handler);

// Selects the entry whose text equals the given text without regard to case
// and runs the handler. With no such entry nothing is selected or run and the
// result is false.
bool setListTextAndRun(QComboBox& list, const QString& text, const ChangeHandler& handler);

} // namespace strovane
