/*
 * Collects FFmpeg's log messages of warning level and worse through one callback installed once,
 * joins the pieces FFmpeg sends into whole lines, and hands each line to the sink kept in a
 * shared, mutex-guarded Route; with no sink, lines are dropped.
 */
#include "media/video/LibraryMessages.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace strovane {
namespace {

struct Route {
    std::mutex lock;
    LibraryMessageSink sink;
    std::string partial; // a line FFmpeg sends in pieces
    // Kept across calls by av_log_format_line2: whether the next piece starts a new line and so
    // gets the context prefix.
    int printPrefix = 1;
};

Route& route() {
    static Route r;
    return r;
}

void callback(void* object, int level, const char* format, std::va_list args) {
    if (level > AV_LOG_WARNING)
        return;
    Route& r = route();
    const std::lock_guard guard(r.lock);
    if (!r.sink)
        return;
    // A formatted piece longer than this buffer is cut to fit.
    char text[1024];
    std::va_list copy;
    va_copy(copy, args);
    av_log_format_line2(object, level, format, copy, text, sizeof text, &r.printPrefix);
    va_end(copy);
    r.partial += text;
    std::size_t end;
    // Only complete lines reach the sink; a trailing piece without a newline waits in partial for
    // the next call.
    while ((end = r.partial.find('\n')) != std::string::npos) {
        r.sink(std::string_view(r.partial).substr(0, end));
        r.partial.erase(0, end + 1);
    }
}

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_WARNING);
        av_log_set_callback(callback);
    });
}

} // namespace

void routeLibraryMessages() {
    install();
}

void setLibraryMessageSink(LibraryMessageSink sink) {
    install();
    Route& r = route();
    const std::lock_guard guard(r.lock);
    r.sink = std::move(sink);
    // A half line gathered for the old sink is not passed on to the new one.
    r.partial.clear();
}

void setLibraryMessages(bool shown) {
    if (!shown) {
        setLibraryMessageSink({});
        return;
    }
    setLibraryMessageSink([](std::string_view line) {
        std::fprintf(stderr, "ffmpeg: %.*s\n", static_cast<int>(line.size()), line.data());
    });
}

} // namespace strovane
