// The skin's element event: the caption bar's "about" and "help" elements.

#include "app/MainWindow.h"

#include "about/AboutBox.h"
#include "app/Help.h"

namespace strovane {

void MainWindow::captionElementClicked(const QString& name) {
    // Exact names only: the skin may offer elements the program does not act on.
    if (name == QLatin1String("about")) {
        AboutBox::showModal(*m_desktop, this, [this](QWidget* form) { applySkin(form); });
    } else if (name == QLatin1String("help")) {
        ShowHelp(*m_desktop, this);
    }
}

} // namespace strovane
