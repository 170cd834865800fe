#pragma once
// Whether a file already under a picture's name is a whole picture: what a
// resumed run keeps rather than writes again.

#include "media/image/ImageFormats.h"

#include <string>

namespace strovane {

// True when path is a regular file (not a link) in the format whose header is
// whole and whose length is what the header promises: the file size a header
// states, or the end marker the format closes with. Cheap: it reads the
// header, a directory or the tail, never the pixels; only PCX, which states
// neither its length nor an end, is walked run by run to its end. A picture
// cut short (a power failure after an unsynced run leaves empty or partial
// files) or a file that is no such picture answers false, as does a file
// that cannot be read. It does not prove every pixel is sound.
bool isWholePicture(const std::string& path, const ImageFormat& format);

} // namespace strovane
