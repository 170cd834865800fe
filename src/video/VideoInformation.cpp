// The " video information" button: shows the information dialog for the file
// named in txtFile, making it first when there is none.

#include "app/frmmain.h"

#include "video/frmVideoInfo.h"

#include <QLineEdit>

namespace strovane {

void frmmain::Command5_Click() {
    if (txtFile->text().isEmpty())
        return;
    auto* dialog = findChild<frmVideoInfo*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new frmVideoInfo(*this);
        dialog->Form_Load();
    }
    dialog->ShowModal();
    // Closed by its frame rather than hidden: it goes, fields and all.
    if (dialog->unloaded())
        delete dialog;
}

} // namespace strovane
