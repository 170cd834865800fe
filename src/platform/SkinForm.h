#pragma once
// Dresses every control of a window with the skin, one section per kind of
// control: push buttons "Button", skinned labels "Label", frames "Frame",
// check boxes "CheckBox", status bars "Statusbar". Other controls (text
// fields, lists, sliders, views) and the skin's own caption bar are skipped.

#include <QString>

class QWidget;

namespace strovane {

class SkinEngine;

// The section a control is dressed with; empty for a control that is skipped.
QString skinSectionFor(const QWidget* control);

void skinForm(SkinEngine& skin, QWidget* form);

} // namespace strovane
