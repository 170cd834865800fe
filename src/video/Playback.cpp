// Play, stop and the playback timer. Playing is the state in which the
// playback timer runs; each tick takes one next-frame step, as fast as the
// timer and the decoder allow. Stop only asks: the timer ends itself on its
// next tick.

#include "video/Preview.h"

#include <QSlider>
#include <QTimer>

namespace strovane {

namespace {

constexpr int PlaybackIntervalMs = 5;

} // namespace

void Preview::startPlayback() {
    m_controls.playAndSaveTimer->stop();
    m_controls.playbackTimer->setInterval(PlaybackIntervalMs);
    m_controls.playbackTimer->start();

    // At the end, play rewinds and leaves the rest as it is; the timer keeps
    // running, so playback starts again from the first frame.
    if (m_controls.positionSlider->value() == 100) {
        m_states->showControlState(ControlState::Rewinding);
        moveSlider(0);
        return;
    }
    m_stopRequested = false;
    m_states->showControlState(ControlState::Playing);
}

void Preview::stop() {
    m_states->showControlState(ControlState::Idle);
    m_stopRequested = true;
    moveSlider(0);
}

void Preview::playbackTick() {
    if (m_stopRequested) {
        moveSlider(0);
        m_controls.playbackTimer->stop();
        return;
    }
    stepFrame();
}

} // namespace strovane
