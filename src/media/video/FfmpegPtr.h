#pragma once
// Owning handles for FFmpeg objects: each is released by its own av_*_free
// function, so no code path (exceptions included) can leak or double-free one.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <initializer_list>
#include <memory>
#include <utility>

namespace strovane::ff {

struct FormatContextDelete {
    void operator()(AVFormatContext* p) const noexcept { avformat_close_input(&p); }
};
struct IoContextDelete {
    void operator()(AVIOContext* p) const noexcept { avio_close(p); }
};
struct CodecContextDelete {
    void operator()(AVCodecContext* p) const noexcept { avcodec_free_context(&p); }
};
struct PacketDelete {
    void operator()(AVPacket* p) const noexcept { av_packet_free(&p); }
};
struct FrameDelete {
    void operator()(AVFrame* p) const noexcept { av_frame_free(&p); }
};
struct SwsDelete {
    void operator()(SwsContext* p) const noexcept { sws_freeContext(p); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDelete>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextDelete>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDelete>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDelete>;
using FramePtr = std::unique_ptr<AVFrame, FrameDelete>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDelete>;

// Options for the av_*_open calls, which take an AVDictionary** and may
// replace what it points to: owned here and freed once, whatever happened.
struct Dictionary {
    AVDictionary* d = nullptr;

    Dictionary() = default;
    Dictionary(std::initializer_list<std::pair<const char*, const char*>> entries) {
        for (const auto& [key, value] : entries)
            av_dict_set(&d, key, value, 0);
    }
    ~Dictionary() { av_dict_free(&d); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
};

// Allocators that throw std::bad_alloc instead of handing back nullptr.
PacketPtr makePacket();
FramePtr makeFrame();

} // namespace strovane::ff
