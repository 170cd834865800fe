// The export part's wiring, its guard, and what the three exports share:
// writing the frame on screen by the naming rules and telling the user why a
// write failed.

#include "export/Exports.h"

#include "export/SaveDialogTypes.h"
#include "media/image/ImageFile.h"
#include "media/image/ImageFormats.h"
#include "media/pipeline/FrameWriterPool.h"
#include "media/video/VideoFile.h"
#include "platform/BusyWindow.h"
#include "video/Preview.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace strovane {

Exports::Exports(Desktop& desktop, const ExportControls& controls, Preview& preview, ControlStates& states)
    : m_desktop(&desktop), m_controls(controls), m_preview(&preview), m_states(&states) {
    connectControls();
}

Exports::~Exports() = default;

void Exports::connectControls() {
    // The handlers report their own failures; whatever still escapes one (a
    // failure inside the preview it drives) is told here rather than let
    // through Qt's event loop, which cannot carry an exception.
    const auto guarded = [this](void (Exports::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception& error) {
                showFailure(QStringLiteral("The operation stopped."), error);
            }
        };
    };
    const ExportControls& c = m_controls;
    connect(c.saveFrameButton, &QPushButton::clicked, this, guarded(&Exports::saveFrameAs));
    connect(c.extractAllButton, &QPushButton::clicked, this, guarded(&Exports::extractAllFrames));
    connect(c.playAndSaveButton, &QPushButton::clicked, this, guarded(&Exports::startPlayAndSave));
    connect(c.playAndSaveTimer, &QTimer::timeout, this, guarded(&Exports::playAndSaveTick));
}

void Exports::createWriter() {
    m_imageWriter = std::make_shared<ImageFile>();
}

void Exports::releaseWriter() {
    m_imageWriter.reset();
}

void Exports::setEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

bool Exports::writeShownFrame(naming::RootFolder root, FrameWriterPool* pool) {
    const std::string folderText = m_controls.outputFolderPath();
    const std::string video = QFile::encodeName(m_controls.videoPathEdit->text()).toStdString();
    const int position = m_controls.formatCombo->currentIndex();
    const int frame = m_preview->video()->CurrentFrame();

    const std::string subfolder = naming::outputSubfolder(folderText, video);
    if (!m_fileSystem.FolderExists(subfolder))
        m_fileSystem.CreateFolder(subfolder);

    const ImageFormat* format = findImageFormat(naming::outputListFormat(position));
    if (format == nullptr)
        return true;
    std::string path = naming::frameFileName(folderText, video, frame, format->extension, root);
    if (pool != nullptr)
        return pool->submit(m_preview->currentFrame(), std::move(path), *format);
    writeKeepingWindowAlive(m_preview->currentFrame(), path, *format);
    return true;
}

void Exports::writeKeepingWindowAlive(const FrameBits& frame, const std::string& path,
                                      const ImageFormat& format) {
    // A large picture in a slow format (JPEG 2000 at 1080p takes seconds):
    // no tick may move the preview under the write.
    runKeepingWindowAlive(
        *m_controls.window, {m_controls.playbackTimer, m_controls.playAndSaveTimer},
        [writer = m_imageWriter, &frame, &path, &format] { (writer.get()->*format.save)(frame, path); });
}

QString Exports::failureText(const QString& what, const std::exception& error) {
    return what + QStringLiteral("\n\n") + QString::fromStdString(error.what());
}

void Exports::showFailure(const QString& what, const std::exception& error) {
    MsgBox(*m_desktop, m_controls.window, failureText(what, error), MsgButtons::OK, MsgIcon::Critical);
}

} // namespace strovane
