// The " video information" button: shows the information dialog for the file
// named in videoPathEdit, making it first when there is none.

#include "app/MainWindow.h"

#include "video/VideoInfoDialog.h"

#include <QLineEdit>

namespace strovane {

void MainWindow::showVideoInfo() {
    if (videoPathEdit->text().isEmpty())
        return;
    auto* dialog = findChild<VideoInfoDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new VideoInfoDialog(*this);
        dialog->start();
    }
    dialog->showModal();
    // Closed by its frame rather than hidden: it goes, fields and all.
    if (dialog->unloaded())
        delete dialog;
}

} // namespace strovane
