/*
 * These helpers are shared by the MainWindow export handlers: they enable or disable lists of
 * controls, create the window's FileSystem lazily, write the frame on screen and build failure
 * messages. writeShownFrame reads the output folder, the video path, the format index and the
 * current frame number from the window at each call. It makes sure the subfolder exists, then
 * either hands the picture to a pool or writes it at once with the window's image writer.
 */
#include "export/ExportSupport.h"

#include "app/MainWindow.h"
#include "export/rules/SaveDialogTypes.h"
#include "media/image/ImageFile.h"
#include "media/image/ImageFormats.h"
#include "media/pipeline/FrameWriterPool.h"
#include "media/video/VideoFile.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

namespace strovane::exports {

void setEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

FileSystem& fileSystem(MainWindow& w) {
    // The first call on a window creates the helper; every later call returns that same object.
    if (!w.fileSystem)
        w.fileSystem = std::make_unique<FileSystem>();
    return *w.fileSystem;
}

bool writeShownFrame(MainWindow& w, naming::RootFolder root, FrameWriterPool* pool) {
    // encodeName gives the field's text in the file system's bytes, which is what the std::string
    // naming rules work on.
    const std::string folderText = QFile::encodeName(w.outputFolderEdit->text()).toStdString();
    const std::string video = QFile::encodeName(w.videoPathEdit->text()).toStdString();
    const int position = w.formatCombo->currentIndex();
    const int frame = w.video->CurrentFrame();

    FileSystem& files = fileSystem(w);
    const QString subfolder = QFile::decodeName(naming::outputSubfolder(folderText, video).c_str());
    if (!files.FolderExists(subfolder))
        files.CreateFolder(subfolder);

    // An unmatched position such as -1 gives nullptr, and the result is then true although nothing
    // was written, after the subfolder may already have been created.
    const ImageFormat* format = findImageFormat(naming::outputListFormat(position));
    if (format == nullptr)
        return true;
    std::string path = naming::frameFileName(folderText, video, frame, format->extension, root);
    // The pool's answer is returned as it is: false means it refused the picture.
    if (pool != nullptr)
        return pool->submit(w.currentFrame, std::move(path), *format);
    (w.imageWriter.get()->*format->save)(w.currentFrame, path);
    return true;
}

QString failureText(const QString& what, const std::exception& error) {
    return what + QStringLiteral("\n\n") + QString::fromStdString(error.what());
}

void showFailure(MainWindow& w, const QString& what, const std::exception& error) {
    MsgBox(w.desktop(), &w, failureText(what, error), MsgButtons::OK, MsgIcon::Critical);
}

} // namespace strovane::exports
