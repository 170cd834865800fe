#pragma once
// The options of extract that choose frames and name them, read into the
// engine's selection and the naming rules. Bad values throw UsageError
// naming the option.

#include "cli/Arguments.h"
#include "media/image/Background.h"
#include "media/image/ImageFormats.h"
#include "media/naming/FrameNaming.h"
#include "media/pipeline/ExtractFrames.h"
#include "media/video/VideoFile.h"

namespace strovane::cli {

// --from, --to, --every, --fps, --keyframes, --scenes, --skip-duplicates.
FrameSelection selectionOptions(const Arguments& args);

// Why the range of select holds no frame of the open video, naming the
// options ("--from 51 selects no frame: the video has 50 frames, 2000 ms");
// "" when it holds some, or there is no range.
std::string emptyRangeReason(const FrameSelection& select, VideoFile& video);

// --square-pixels, --deinterlace, --depth, --hdr: how the pictures are made
// from the frames. 16-bit pictures only for a format that holds them:
// UsageError naming the option and the format otherwise.
PictureOptions pictureOptions(const Arguments& args, const ImageFormat& format);

// --jpeg-subsampling 444|420 (444 when not given); UsageError for any other
// value, or for a format other than JPEG, whose pictures it would not touch.
EncodeSettings encodeOptions(const Arguments& args, const ImageFormat& format);

// --background: the colour pictures with alpha are laid over in formats
// without it (white when not given).
Colour backgroundOption(const Arguments& args);

// --name, or the program's own Frame<k>.
naming::NamePattern nameOption(const Arguments& args);

} // namespace strovane::cli
