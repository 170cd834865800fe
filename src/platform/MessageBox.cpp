/*
 * Fills a message request with the program's title and has the Desktop show it.
 */
#include "platform/MessageBox.h"

#include "platform/Desktop.h"

namespace strovane {

MsgAnswer dismissedAnswer(MsgButtons buttons) {
    // A Yes/No box closed without a button means No; an OK box means OK.
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::OK;
}

MsgAnswer MsgBox(Desktop& desktop, QWidget* owner, const QString& prompt, MsgButtons buttons, MsgIcon icon,
                 MsgDefault defaultButton) {
    MessageRequest request;
    request.prompt = prompt;
    request.title = programTitle();
    request.buttons = buttons;
    request.icon = icon;
    request.defaultButton = defaultButton;
    return desktop.messageBox(owner, request);
}

} // namespace strovane
