#pragma once
// The export part: saving the frame on screen (FrameSaver), extracting all
// frames (ExtractAll, whose run is the engine's extraction on a worker), and
// play and save (PlayAndSave). It owns the picture writer the window's own
// writes use. The window forwards the clicks of the three buttons and the
// play-and-save timer's ticks here.

#include "export/ExportServices.h"

#include <QObject>
#include <functional>
#include <memory>

namespace strovane {

class ExtractAll;
class FrameSaver;
class ImageFile;
class PlayAndSave;

class Exports : public QObject {
    Q_OBJECT
public:
    explicit Exports(const ExportServices& services);
    ~Exports() override;

    // The picture writer lives from the window's start to its shutdown.
    void createWriter();
    void releaseWriter();
    const std::shared_ptr<ImageFile>& imageWriter() const { return m_imageWriter; }

    // "Save Frame To File ".
    void saveFrameAs();
    // "Extract all frames".
    void extractAllFrames();
    // Whether "Extract all frames" is running.
    bool extracting() const;
    // Ends a running extraction after the pictures in hand, each written
    // whole, then runs afterRun once the run has ended as it always ends.
    void stopExtraction(std::function<void()> afterRun);
    // "play and save per frames" and its timer's tick.
    void startPlayAndSave();
    void playAndSaveTick();

    // The frame number play and save saves next.
    int playAndSaveFrame() const;
    // How many pictures the last extraction wrote.
    int extractedFrames() const;

signals:
    // An extraction went through to the video's end (ExtractAll's).
    void framesExtracted(int count, const QString& folder);

private:
    // Runs a handler Qt calls: whatever escapes it (a failure inside the
    // preview it drives) is told here, since Qt's event loop cannot carry an
    // exception.
    void guarded(const std::function<void()>& handler);

    ExportServices m_services;
    std::shared_ptr<ImageFile> m_imageWriter;
    std::unique_ptr<FrameSaver> m_frameSaver;
    std::unique_ptr<ExtractAll> m_extractAll;
    std::unique_ptr<PlayAndSave> m_playAndSave;
};

} // namespace strovane
