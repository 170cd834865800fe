// The type, not the typed name, decides the format; the name is used
// exactly as returned.

#include "export/FrameSaver.h"

#include "export/SaveDialogTypes.h"
#include "media/image/ImageFormats.h"
#include "media/naming/FrameNaming.h"
#include "platform/FileDialog.h"
#include "video/PreviewFace.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace strovane {

namespace {

// The save dialog's filter with its descriptions translated. They come from
// the picture writer's format table, which the engine and the command line
// share without Qt, so they are translated here, as they are shown.
QString translatedSaveFilter() {
    QStringList parts = QString::fromStdString(naming::saveDialogFilter()).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        parts[i] = QCoreApplication::translate("strovane::FrameSaver", parts[i].toUtf8().constData());
    return parts.join(QLatin1Char('|'));
}

} // namespace

FrameSaver::FrameSaver(const ExportServices& services, const std::shared_ptr<ImageFile>& writer)
    : m_services(services), m_writer(writer) {}

void FrameSaver::saveFrameAs() {
    const PreviewFace& preview = *m_services.preview;
    if (!preview.videoOpen())
        return;
    // The frame on screen at the click is the one saved, under the name
    // proposed for it: playback goes on behind the dialog and would otherwise
    // put a later frame, or none, into a file named after this one.
    const FrameBits shown = preview.currentFrame();
    const int shownNumber = preview.currentFrameNumber();
    FileDialog& dialog = *m_services.fileDialog;
    dialog.FileName =
        QFile::decodeName(naming::proposedSaveName(m_services.request().videoPath, shownNumber).c_str());
    dialog.DialogTitle = tr("Save Picture To File");
    dialog.Filter = translatedSaveFilter();
    if (!dialog.ShowSave())
        return;
    const QString fileName = dialog.FileName;
    if (fileName.isEmpty())
        return;
    const ImageFormat* format = findImageFormat(naming::saveDialogFormat(dialog.FilterIndex));
    if (format == nullptr)
        return;
    try {
        writePictureKeepingWindowAlive(m_services, m_writer, shown, QFile::encodeName(fileName).toStdString(),
                                       *format);
    } catch (const std::exception& error) {
        // A picture the user asked for and did not get must not pass unnoticed.
        showExportFailure(m_services, tr("The picture was not saved."), error);
    }
}

} // namespace strovane
