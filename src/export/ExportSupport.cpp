#include "export/ExportSupport.h"

#include "app/frmmain.h"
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

FileSystem& fileSystem(frmmain& w) {
    if (!w.fso)
        w.fso = std::make_unique<FileSystem>();
    return *w.fso;
}

bool writeShownFrame(frmmain& w, naming::RootFolder root, FrameWriterPool* pool) {
    const std::string folderText = QFile::encodeName(w.txtOutPath->text()).toStdString();
    const std::string video = QFile::encodeName(w.txtFile->text()).toStdString();
    const int position = w.cmbFormat->currentIndex();
    const int frame = w.VideoFileIn->CurrentFrame();

    FileSystem& fso = fileSystem(w);
    const QString subfolder = QFile::decodeName(naming::outputSubfolder(folderText, video).c_str());
    if (!fso.FolderExists(subfolder))
        fso.CreateFolder(subfolder);

    const ImageFormat* format = findImageFormat(naming::outputListFormat(position));
    if (format == nullptr)
        return true;
    std::string path = naming::frameFileName(folderText, video, frame, format->extension, root);
    if (pool != nullptr)
        return pool->submit(w.FrameBits, std::move(path), *format);
    (w.ImageFile1.get()->*format->save)(w.FrameBits, path);
    return true;
}

QString failureText(const QString& what, const std::exception& error) {
    return what + QStringLiteral("\n\n") + QString::fromStdString(error.what());
}

void showFailure(frmmain& w, const QString& what, const std::exception& error) {
    MsgBox(w.desktop(), &w, failureText(what, error), MsgButtons::OK, MsgIcon::Critical);
}

} // namespace strovane::exports
