// Writes one noise frame in a given format, for the tests that must run the
// writer as another user or inside a namespace with a tiny disk.
//   image_write_helper FORMAT WIDTH HEIGHT PATH
// Exit 0 when written, 1 with the error on stderr when the writer refused.
//   image_write_helper clean FOLDER
// Removes the temporaries writers left in FOLDER, as a resumed run does.

#include "media/MediaError.h"
#include "media/image/AtomicFile.h"
#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "clean") {
        strovane::removeLeftoverTemporaries(argv[2]);
        return 0;
    }
    if (argc != 5)
        return 2;
    const strovane::ImageFormat* format = strovane::findImageFormat(argv[1]);
    if (format == nullptr)
        return 2;
    const strovane::FrameBits frame = strovane::test::noiseFrame(std::atoi(argv[2]), std::atoi(argv[3]));
    try {
        strovane::ImageFile writer;
        (writer.*format->save)(frame, argv[4]);
    } catch (const strovane::MediaError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
