/*
 * Exports owns the three operations and the shared picture writer. Each handler Qt calls runs
 * through guarded, so an exception becomes a failure message instead of crossing the event loop.
 * FrameSaver and PlayAndSave are given m_imageWriter; ExtractAll is not. ExtractAll's
 * framesExtracted is sent on as Exports' own signal.
 */
#include "export/Exports.h"

#include "export/ExtractAll.h"
#include "export/FrameSaver.h"
#include "export/PlayAndSave.h"
#include "media/image/ImageFile.h"

namespace strovane {

// m_imageWriter is declared before the three parts, so it already exists, still empty until
// createWriter runs, when they are given it.
Exports::Exports(const ExportServices& services)
    : m_services(services), m_frameSaver(std::make_unique<FrameSaver>(services, m_imageWriter)),
      m_extractAll(std::make_unique<ExtractAll>(services)),
      m_playAndSave(std::make_unique<PlayAndSave>(services, m_imageWriter)) {
    connect(m_extractAll.get(), &ExtractAll::framesExtracted, this, &Exports::framesExtracted);
}

Exports::~Exports() = default;

void Exports::createWriter() {
    // Any earlier writer is replaced; other holders of its shared_ptr keep it alive.
    m_imageWriter = std::make_shared<ImageFile>();
}

void Exports::releaseWriter() {
    m_imageWriter.reset();
}

void Exports::guarded(const std::function<void()>& handler) {
    // Only std::exception is caught; anything else still leaves the handler.
    try {
        handler();
    } catch (const std::exception& error) {
        showExportFailure(m_services, tr("The operation stopped."), error);
    }
}

void Exports::saveFrameAs() {
    guarded([this] { m_frameSaver->saveFrameAs(); });
}

void Exports::extractAllFrames() {
    guarded([this] {
        // A click during a run changes nothing, not even play and save's count.
        if (m_extractAll->extracting())
            return;
        // Every click of the button starts play and save's count afresh.
        m_playAndSave->resetPlayAndSaveFrame();
        m_extractAll->extractAllFrames();
    });
}

bool Exports::extracting() const {
    return m_extractAll->extracting();
}

void Exports::stopExtraction(std::function<void()> afterRun) {
    m_extractAll->stopExtraction(std::move(afterRun));
}

void Exports::startPlayAndSave() {
    guarded([this] { m_playAndSave->startPlayAndSave(); });
}

void Exports::playAndSaveTick() {
    guarded([this] { m_playAndSave->playAndSaveTick(); });
}

int Exports::playAndSaveFrame() const {
    return m_playAndSave->playAndSaveFrame();
}

int Exports::extractedFrames() const {
    return m_extractAll->extractedFrames();
}

} // namespace strovane
