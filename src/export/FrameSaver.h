#pragma once
// "Save Frame To File ": the frame on screen into one picture file whose
// name and type the user picks in the shared file dialog.

#include "export/ExportServices.h"

#include <QObject>
#include <memory>

namespace strovane {

class ImageFile;

class FrameSaver : public QObject {
    Q_OBJECT
public:
    FrameSaver(const ExportServices& services, const std::shared_ptr<ImageFile>& writer);

    // The click: asks for the file and writes the frame seen at the click.
    void saveFrameAs();

private:
    ExportServices m_services;
    const std::shared_ptr<ImageFile>& m_writer; // the export part's, alive from start-up to shutdown
};

} // namespace strovane
