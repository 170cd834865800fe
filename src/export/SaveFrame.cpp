// "Save Frame To File ": the frame on screen into one picture file whose name
// and type the user picks in the shared file dialog. The type, not the typed
// name, decides the format; the name is used exactly as returned.

#include "export/Exports.h"
#include "export/SaveDialogTypes.h"
#include "media/image/ImageFile.h"
#include "media/image/ImageFormats.h"
#include "media/video/VideoFile.h"
#include "platform/FileDialog.h"
#include "video/Preview.h"

#include <QFile>
#include <QLineEdit>

namespace strovane {

void Exports::saveFrameAs() {
    if (!m_preview->videoOpen())
        return;
    // The frame on screen at the click is the one saved, under the name
    // proposed for it: playback goes on behind the dialog and would otherwise
    // put a later frame, or none, into a file named after this one.
    const FrameBits shown = m_preview->currentFrame();
    const int shownNumber = m_preview->video()->CurrentFrame();
    FileDialog& dialog = *m_controls.fileDialog;
    try {
        dialog.FileName = QFile::decodeName(
            naming::proposedSaveName(QFile::encodeName(m_controls.videoPathEdit->text()).toStdString(),
                                     shownNumber)
                .c_str());
        dialog.DialogTitle = QStringLiteral("Save Picture To File");
        dialog.CancelError = true;
        dialog.Filter = QString::fromStdString(naming::saveDialogFilter());
        dialog.ShowSave();
    } catch (const DialogCancelled&) {
        return;
    }
    const QString fileName = dialog.FileName;
    if (fileName.isEmpty())
        return;
    const ImageFormat* format = findImageFormat(naming::saveDialogFormat(dialog.FilterIndex));
    if (format == nullptr)
        return;
    try {
        writeKeepingWindowAlive(shown, QFile::encodeName(fileName).toStdString(), *format);
    } catch (const std::exception& error) {
        // A picture the user asked for and did not get must not pass unnoticed.
        showFailure(QStringLiteral("The picture was not saved."), error);
    }
}

} // namespace strovane
