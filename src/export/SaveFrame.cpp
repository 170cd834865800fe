// "Save Frame To File ": the frame on screen into one picture file whose name
// and type the user picks in the shared file dialog. The type, not the typed
// name, decides the format; the name is used exactly as returned.

#include "app/frmmain.h"
#include "export/ExportSupport.h"
#include "export/rules/SaveDialogTypes.h"
#include "media/image/ImageFile.h"
#include "media/image/ImageFormats.h"
#include "media/video/VideoFile.h"

#include <QFile>
#include <QLineEdit>

namespace strovane {

void frmmain::cmdSavePictureAs_Click() {
    if (!FileOpened)
        return;
    try {
        CommonDialog.FileName =
            QFile::decodeName(naming::proposedSaveName(QFile::encodeName(txtFile->text()).toStdString(),
                                                       VideoFileIn->CurrentFrame())
                                  .c_str());
        CommonDialog.DialogTitle = QStringLiteral("Save Picture To File");
        CommonDialog.CancelError = true;
        CommonDialog.Filter = QString::fromStdString(naming::saveDialogFilter());
        CommonDialog.ShowSave();
    } catch (const DialogCancelled&) {
        return;
    }
    const QString fileName = CommonDialog.FileName;
    if (fileName.isEmpty())
        return;
    const ImageFormat* format = findImageFormat(naming::saveDialogFormat(CommonDialog.FilterIndex));
    if (format == nullptr)
        return;
    try {
        (ImageFile1.get()->*format->save)(FrameBits, QFile::encodeName(fileName).toStdString());
    } catch (const std::exception& error) {
        // A picture the user asked for and did not get must not pass unnoticed.
        exports::showFailure(*this, QStringLiteral("The picture was not saved."), error);
    }
}

} // namespace strovane
