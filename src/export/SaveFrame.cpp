// "Save Frame To File ": the frame on screen into one picture file whose name
// and type the user picks in the shared file dialog. The type, not the typed
// name, decides the format; the name is used exactly as returned.

#include "app/MainWindow.h"
#include "export/ExportSupport.h"
#include "export/rules/SaveDialogTypes.h"
#include "media/image/ImageFile.h"
#include "media/image/ImageFormats.h"
#include "media/video/VideoFile.h"

#include <QFile>
#include <QLineEdit>

namespace strovane {

void MainWindow::saveFrameAs() {
    if (!videoOpen)
        return;
    try {
        fileDialog.FileName =
            QFile::decodeName(naming::proposedSaveName(QFile::encodeName(videoPathEdit->text()).toStdString(),
                                                       video->CurrentFrame())
                                  .c_str());
        fileDialog.DialogTitle = QStringLiteral("Save Picture To File");
        fileDialog.CancelError = true;
        fileDialog.Filter = QString::fromStdString(naming::saveDialogFilter());
        fileDialog.ShowSave();
    } catch (const DialogCancelled&) {
        return;
    }
    const QString fileName = fileDialog.FileName;
    if (fileName.isEmpty())
        return;
    const ImageFormat* format = findImageFormat(naming::saveDialogFormat(fileDialog.FilterIndex));
    if (format == nullptr)
        return;
    try {
        (imageWriter.get()->*format->save)(currentFrame, QFile::encodeName(fileName).toStdString());
    } catch (const std::exception& error) {
        // A picture the user asked for and did not get must not pass unnoticed.
        exports::showFailure(*this, QStringLiteral("The picture was not saved."), error);
    }
}

} // namespace strovane
