#pragma once
// What a message box shows and what the user answered. Every message of the
// program carries the program's title as its caption; the buttons, the icon
// and the default button are chosen per message.

#include <QString>

class QWidget;

namespace strovane {

class Desktop;

enum class MsgButtons { OK, YesNo };
enum class MsgIcon { None, Critical, Question, Exclamation };
// Which of the box's buttons, counted from the left, Enter presses.
enum class MsgDefault { Button1, Button2 };
enum class MsgAnswer { OK, Yes, No };

struct MessageRequest {
    QString prompt;
    QString title;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    MsgDefault defaultButton = MsgDefault::Button1;
};

// What a box answers when it is closed by its frame or Escape: its "no",
// or its only button.
MsgAnswer dismissedAnswer(MsgButtons buttons);

// The caption every message box of the program carries.
inline const QString& programTitle() {
    static const QString title = QStringLiteral("Strovane");
    return title;
}

// Shows a modal message with the program's title as caption.
MsgAnswer MsgBox(Desktop& desktop, QWidget* owner, const QString& prompt, MsgButtons buttons = MsgButtons::OK,
                 MsgIcon icon = MsgIcon::None, MsgDefault defaultButton = MsgDefault::Button1);

} // namespace strovane
