/*
 * Failure messages are built here as a lead sentence, a blank line and the reason, then shown as
 * an OK box with the error icon on the services' desktop and window. The std::exception overloads
 * decode what() as UTF-8 and forward to the QString ones. One picture write is handed to
 * runKeepingWindowAlive with both timers held.
 */
#include "export/ExportServices.h"

#include "media/image/ImageFile.h"
#include "media/image/ImageFormats.h"
#include "platform/BusyWindow.h"
#include "platform/MessageBox.h"

namespace strovane {

QString exportFailureText(const QString& what, const QString& reason) {
    return what + QStringLiteral("\n\n") + reason;
}

QString exportFailureText(const QString& what, const std::exception& error) {
    return exportFailureText(what, QString::fromUtf8(error.what()));
}

void showExportFailure(const ExportServices& services, const QString& what, const QString& reason) {
    MsgBox(*services.desktop, services.window, exportFailureText(what, reason), MsgButtons::OK,
           MsgIcon::Critical);
}

void showExportFailure(const ExportServices& services, const QString& what, const std::exception& error) {
    showExportFailure(services, what, QString::fromUtf8(error.what()));
}

void writePictureKeepingWindowAlive(const ExportServices& services, const std::shared_ptr<ImageFile>& writer,
                                    const FrameBits& frame, const std::string& path,
                                    const ImageFormat& format) {
    // The lambda holds frame, path and format by reference, so they are valid only while this call
    // lasts; the writer's shared_ptr is copied in, and the format's member pointer picks the save
    // method.
    runKeepingWindowAlive(*services.window, {services.playbackTimer, services.playAndSaveTimer},
                          [writer, &frame, &path, &format] { (writer.get()->*format.save)(frame, path); });
}

} // namespace strovane
