/*
 * Binds the main window's frame-stepping, Home/End, Go to, copy and button keys as window-wide
 * shortcuts. Each key sequence gets its own QShortcut owned by the window, and every sequence in
 * one onKeys call runs the same action. Stepping, Home, End and Go to run through
 * Preview::runGuarded. Copy, open and save are bound without it. The open and save keys go through
 * press(), so they act only when their button could be clicked.
 */
#include "app/WindowKeys.h"

#include "app/MainWindow.h"
#include "video/GoToBox.h"
#include "video/Preview.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <functional>
#include <initializer_list>

namespace strovane {

namespace {

// The step size of the Shift variants: ±10 frames per press.
constexpr int LongStep = 10;

// A copy of the action is connected to each shortcut, and the window is the shortcut's parent, so
// the shortcuts live exactly as long as the window.
void onKeys(MainWindow& window, std::initializer_list<QKeySequence> keys,
            const std::function<void()>& action) {
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, &window);
        QObject::connect(shortcut, &QShortcut::activated, &window, action);
    }
}

// click() emits the button's clicked signal, so the key runs the button's own handler; a disabled
// button is skipped so the key follows the control states.
void press(QPushButton* button) {
    if (button->isEnabled())
        button->click();
}

} // namespace

void installWindowKeys(MainWindow& window, Desktop& desktop) {
    Preview& preview = window.preview();
    // Captures the preview by reference, so the wrapped actions depend on the Preview from
    // window.preview() staying at the same address while the shortcuts can fire.
    const auto guarded = [&preview](std::function<void()> action) {
        return [&preview, action = std::move(action)] { preview.runGuarded(action); };
    };
    // Shift with "." and "," gives ">" and "<" on most layouts. Only the
    // symbols are bound: the desktop offers Shift+. as ">" too, and two
    // bindings of one key press would each be ambiguous and neither run.
    onKeys(window, {QKeySequence(Qt::Key_Period), QKeySequence(Qt::CTRL | Qt::Key_Right)},
           guarded([&preview] { preview.stepFrames(1); }));
    onKeys(window, {QKeySequence(Qt::Key_Comma), QKeySequence(Qt::CTRL | Qt::Key_Left)},
           guarded([&preview] { preview.stepFrames(-1); }));
    onKeys(window, {QKeySequence(Qt::Key_Greater), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Right)},
           guarded([&preview] { preview.stepFrames(LongStep); }));
    onKeys(window, {QKeySequence(Qt::Key_Less), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Left)},
           guarded([&preview] { preview.stepFrames(-LongStep); }));
    onKeys(window, {QKeySequence(Qt::Key_Home)}, guarded([&preview] { preview.showFirstFrame(); }));
    onKeys(window, {QKeySequence(Qt::Key_End)}, guarded([&preview] { preview.showLastFrame(); }));
    onKeys(window, {QKeySequence(Qt::CTRL | Qt::Key_G)}, guarded([&window, &desktop, &preview] {
               // Checked before the box opens, so no dialog appears when navigation is not
               // allowed; when ask gives no place the position is left alone.
               if (!preview.navigationAllowed())
                   return;
               if (const auto place = GoToBox::ask(desktop, &window))
                   preview.goTo(*place);
           }));
    // Not wrapped in guarded: copying runs whenever the key is pressed.
    onKeys(window, {QKeySequence(Qt::CTRL | Qt::Key_C)}, [&preview] { preview.copyFrameToClipboard(); });
    onKeys(window, {QKeySequence(Qt::CTRL | Qt::Key_O)}, [&window] { press(window.browseVideoButton); });
    onKeys(window, {QKeySequence(Qt::CTRL | Qt::Key_S)}, [&window] { press(window.saveFrameButton); });
}

} // namespace strovane
