// The skin's element event: the caption bar's "about" and "help" elements.

#include "app/frmmain.h"

#include "about/frmabout.h"

namespace strovane {

void frmmain::Skin_ClickElement(const QString& name) {
    // Exact names only: the skin may offer elements the program does not act on.
    if (name == QLatin1String("about")) {
        frmabout::ShowModal(*m_desktop, this, [this](QWidget* form) { SkinForm(form); });
    } else if (name == QLatin1String("help")) {
        // A missing help file is the viewer's to report; nothing here.
        m_desktop->openDocument(m_desktop->programFolder() + QStringLiteral("/strovane_help.chm"));
    }
}

} // namespace strovane
