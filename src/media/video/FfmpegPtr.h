#pragma once
// Owning handles for FFmpeg objects: each is released by its own av_*_free
// function, so no code path (exceptions included) can leak or double-free one.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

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
struct DictionaryDelete {
    void operator()(AVDictionary* p) const noexcept { av_dict_free(&p); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDelete>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextDelete>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDelete>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDelete>;
using FramePtr = std::unique_ptr<AVFrame, FrameDelete>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDelete>;

// Allocators that throw std::bad_alloc instead of handing back nullptr.
PacketPtr makePacket();
FramePtr makeFrame();

} // namespace strovane::ff
