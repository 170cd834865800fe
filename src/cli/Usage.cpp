#include "cli/Commands.h"

#include <iostream>

namespace strovane::cli {
namespace {

const char* const Formats =
    "bmp (default), gif, png, jpeg (jpg), emf, wmf, pcx, tga, j2k, ras, tif; any case";

} // namespace

std::string commandUsage(const std::string& command) {
    if (command == "info")
        return "strovane-cli info VIDEO [--json]\n"
               "  Shows the properties of the video and audio tracks.\n"
               "  --json   one JSON object whose keys are the property names\n";
    if (command == "extract")
        return std::string("strovane-cli extract VIDEO [--format FMT] [--out DIR] [--every N] [--overwrite] "
                           "[--sync] [--quiet]\n"
                           "  Writes frames as DIR/<video name>/Frame<k>.<ext>, k counting from 1.\n"
                           "  --format FMT  ") +
               Formats +
               "\n"
               "  --out DIR     an existing folder (default: the current folder)\n"
               "  --every N     frames 1, 1+N, 1+2N, ... (default: every frame)\n"
               "  --overwrite   write into the video's subfolder even when it exists\n"
               "  --sync        flush the pictures to the disk before ending\n"
               "  --quiet       no progress bar\n";
    if (command == "frame")
        return std::string("strovane-cli frame VIDEO (--number K | --time MS) --out FILE [--format FMT]\n"
                           "  Writes one frame to FILE (used as given; no extension is added), or to\n"
                           "  standard output when FILE is -. An existing FILE must be a regular file.\n"
                           "  --number K    the K-th frame, counting from 1\n"
                           "  --time MS     the frame shown at MS milliseconds\n"
                           "  --format FMT  ") +
               Formats + "\n";
    return usageText();
}

std::string usageText() {
    return "Usage:\n"
           "  strovane-cli info VIDEO [--json]\n"
           "  strovane-cli extract VIDEO [--format FMT] [--out DIR] [--every N] [--overwrite] [--sync] "
           "[--quiet]\n"
           "  strovane-cli frame VIDEO (--number K | --time MS) --out FILE [--format FMT]\n"
           "  strovane-cli --version\n"
           "  strovane-cli COMMAND --help\n"
           "Any command takes --verbose: FFmpeg's own warnings are shown on stderr.\n"
           "Exit codes: 0 done, 1 failed (the reason on stderr), 2 bad usage;\n"
           "extract stopped by Ctrl-C, SIGTERM or SIGHUP: 128 + the signal, every picture written "
           "complete.\n";
}

void report(const std::string& message) {
    std::cerr << "strovane-cli: " << message << '\n';
}

} // namespace strovane::cli
