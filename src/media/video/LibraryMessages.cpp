#include "media/video/LibraryMessages.h"

extern "C" {
#include <libavutil/log.h>
}

namespace strovane {

void setLibraryMessages(bool shown) {
    av_log_set_level(shown ? AV_LOG_WARNING : AV_LOG_QUIET);
}

} // namespace strovane
