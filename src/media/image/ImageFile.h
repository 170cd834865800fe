#pragma once
// The picture writer component: eleven write operations, one per format, each
// (frame, destination path). The path is used as given; no extension is added.
//
// A write goes to a temporary file in the target folder and is put in place
// when complete (see AtomicFile.h), so the path never holds a half-written
// picture and a file being replaced stays intact until its successor is
// complete. Only a missing path, a regular file or a link to one is replaced.
// A failure throws MediaError naming the path and the reason. An empty frame
// writes nothing and throws MediaError saying there was no picture.

#include "media/FrameBits.h"

#include <string>

namespace strovane {

class ImageFile {
public:
    void SaveBMP(const FrameBits& frame, const std::string& path);
    void SaveGIF(const FrameBits& frame, const std::string& path);
    void SaveJPEG(const FrameBits& frame, const std::string& path);
    void SavePNG(const FrameBits& frame, const std::string& path);
    void SaveTIF(const FrameBits& frame, const std::string& path);
    void SaveWMF(const FrameBits& frame, const std::string& path);
    void SaveEMF(const FrameBits& frame, const std::string& path);
    void SavePCX(const FrameBits& frame, const std::string& path);
    void SaveTGA(const FrameBits& frame, const std::string& path);
    void SaveRAS(const FrameBits& frame, const std::string& path);
    void SaveJ2K(const FrameBits& frame, const std::string& path);
};

} // namespace strovane
