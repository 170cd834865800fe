#pragma once
// The options of extract that choose frames and name them, read into the
// engine's selection and the naming rules. Bad values throw UsageError
// naming the option.

#include "cli/Arguments.h"
#include "export/rules/FrameNaming.h"
#include "media/pipeline/ExtractFrames.h"

namespace strovane::cli {

// --from, --to, --every, --fps, --keyframes.
FrameSelection selectionOptions(const Arguments& args);

// --name, or the program's own Frame<k>.
naming::NamePattern nameOption(const Arguments& args);

} // namespace strovane::cli
