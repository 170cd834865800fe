/*
 * Chooses a skin section for each control by its type and applies it to every descendant of a form
 * through SkinEngine::SkinApply. Controls with no section are left alone.
 */
#include "platform/SkinForm.h"

#include "platform/SkinCaption.h"
#include "platform/SkinEngine.h"
#include "platform/SkinLabel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStatusBar>

namespace strovane {

QString skinSectionFor(const QWidget* control) {
    if (qobject_cast<const QPushButton*>(control) != nullptr)
        return QStringLiteral("Button");
    // SkinLabel declares no Q_OBJECT, so dynamic_cast is what separates it from a plain QLabel.
    if (dynamic_cast<const SkinLabel*>(control) != nullptr)
        return QStringLiteral("Label");
    if (qobject_cast<const QGroupBox*>(control) != nullptr)
        return QStringLiteral("Frame");
    if (qobject_cast<const QCheckBox*>(control) != nullptr)
        return QStringLiteral("CheckBox");
    if (qobject_cast<const QStatusBar*>(control) != nullptr)
        return QStringLiteral("Statusbar");
    return {};
}

void skinForm(SkinEngine& skin, QWidget* form) {
    if (form == nullptr)
        return;
    // findChildren is recursive, so nested controls are dressed as well as direct children.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        // Skips the caption bar and the controls it holds directly: its icon, title and element
        // buttons.
        if (qobject_cast<SkinCaption*>(control->parentWidget()) != nullptr ||
            qobject_cast<SkinCaption*>(control))
            continue;
        const QString section = skinSectionFor(control);
        if (!section.isEmpty())
            skin.SkinApply(control, section);
    }
}

} // namespace strovane
