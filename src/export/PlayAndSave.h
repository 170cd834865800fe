#pragma once
// "play and save per frames": a click saves the frame on screen and starts
// the play-and-save timer; each tick saves the frame on screen when its
// number is the one due, then steps the preview on. The run ends at the
// slider's end, past the video's last frame, at stop, or when a save fails.

#include "export/ExportServices.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

#include <QObject>
#include <memory>

namespace strovane {

class ImageFile;

class PlayAndSave : public QObject {
    Q_OBJECT
public:
    PlayAndSave(const ExportServices& services, const std::shared_ptr<ImageFile>& writer);

    // The click, and each due tick: saves the frame on screen.
    void startPlayAndSave();
    void playAndSaveTick();

    // The frame number saved next; back to 1 at the end of every run and at
    // the start of an extraction.
    int playAndSaveFrame() const { return m_playAndSaveFrame; }
    void resetPlayAndSaveFrame() { m_playAndSaveFrame = 1; }

private:
    void endPlayAndSave();
    void stopOnFailure(const std::exception& error);
    void messageDuringRun(const QString& prompt, MsgIcon icon = MsgIcon::None);
    // Writes the frame on screen into the output subfolder of the video,
    // named after its number, in the format selected in the list; everything
    // is read afresh at each call. The subfolder is created when it is
    // missing; with no format selected nothing more happens. Throws what the
    // folder creation or the writer throws.
    void writeShownFrame(const ExportRequest& request);

    ExportServices m_services;
    const std::shared_ptr<ImageFile>& m_writer; // the export part's, alive from start-up to shutdown
    FileSystem m_fileSystem;
    // 32 bits, so long videos do not overflow.
    int m_playAndSaveFrame = 1;
    double m_saveStep = 0;
};

} // namespace strovane
