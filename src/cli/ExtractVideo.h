#pragma once
// One video of an extract run: its frames as pictures in its own subfolder.

#include "cli/Manifest.h"
#include "media/image/ImageFormats.h"
#include "media/naming/FrameNaming.h"
#include "media/pipeline/ExtractFrames.h"
#include "media/video/VideoFile.h"

#include <atomic>
#include <set>
#include <string>

namespace strovane::cli {

struct ExtractSettings {
    const ImageFormat* format = nullptr;
    std::string outDir;
    FrameSelection select;
    PictureOptions pictures;
    Colour background = DefaultBackground; // under pictures with alpha, in formats without it
    EncodeSettings encoding;
    naming::NamePattern name;
    bool overwrite = false;
    bool skipExisting = false;
    bool sync = false;
    bool quiet = false;
    Manifest* manifest = nullptr;              // may be null
    std::atomic<long long>* written = nullptr; // counts the pictures written, when set
};

// NothingSelected: the range holds no frame of this video (reported as bad
// usage); nothing was created.
enum class VideoOutcome { Done, Failed, Stopped, NothingSelected };

// Extracts the video as the settings say, reporting on stdout and stderr.
// folders holds the subfolders earlier videos of the run wrote to: two
// videos of one name would mix their pictures in one. Failures are reported
// here, naming the file, and never thrown.
VideoOutcome extractVideo(const std::string& video, const ExtractSettings& settings,
                          std::set<std::string>& folders);

} // namespace strovane::cli
