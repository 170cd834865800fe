#include "app/ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace strovane {

namespace {

// Sees the Enter a focused button left unhandled on its way up to the window.
class EnterKeyFilter : public QObject {
public:
    explicit EnterKeyFilter(QWidget& window) : QObject(&window), m_window(&window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // The caption's elements take Enter themselves; a check box keeps
        // Space alone.
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (button == nullptr || !m_window->isAncestorOf(button) || !button->isEnabled())
            return false;
        button->click();
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace

void installEnterPressesButtons(QWidget& window) {
    window.installEventFilter(new EnterKeyFilter(window));
}

} // namespace strovane
