// The shutdown of the main window: the settings are written first, whatever
// happens after, then an open video is closed before the components go.

#include "app/frmmain.h"

#include "media/image/ImageFile.h"
#include "media/video/VideoFile.h"

#include <QTimer>

namespace strovane {

void frmmain::Form_Unload() {
    // A refused start (second instance, missing splash) never loaded anything
    // and must leave the stored settings as they were.
    if (!m_loaded || m_unloaded)
        return;
    m_unloaded = true;
    // No tick may reach the released components.
    Timer1->stop();
    Timer2->stop();

    SaveSettings();
    if (FileOpened) {
        FileOpened = false;
        VideoFileIn->Close();
    }
    releaseComponents();
}

void frmmain::createComponents() {
    VideoFileIn = std::make_shared<VideoFile>();
    ImageFile1 = std::make_shared<ImageFile>();
}

void frmmain::releaseComponents() {
    VideoFileIn.reset();
    ImageFile1.reset();
}

} // namespace strovane
