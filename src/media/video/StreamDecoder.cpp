#include "media/video/StreamDecoder.h"

#include "media/video/FfmpegError.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
}

#include <cstring>

namespace strovane::ff {

// Throughput first: frame threads on every core, frames still in order.
// Where a decoder of this FFmpeg races under frame threads (Theora and VP3
// give different pictures from run to run), slices only, or one thread.
int threadTypesFor(AVCodecID codec) noexcept {
    switch (codec) {
    case AV_CODEC_ID_THEORA:
    case AV_CODEC_ID_VP3:
    case AV_CODEC_ID_VP4:
        return FF_THREAD_SLICE;
    default:
        return FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
}

// FFmpeg's own VP8 and VP9 decoders leave out the alpha WebM carries beside
// each picture (in its block additions, the stream marked alpha_mode 1);
// libvpx's decoders put it back. Only such streams get them: the native
// decoders are faster, with frame threads.
const AVCodec* decoderFor(const AVStream& stream) noexcept {
    const AVCodecID id = stream.codecpar->codec_id;
    const AVDictionaryEntry* mode = av_dict_get(stream.metadata, "alpha_mode", nullptr, 0);
    if (mode != nullptr && std::strcmp(mode->value, "1") == 0 &&
        (id == AV_CODEC_ID_VP8 || id == AV_CODEC_ID_VP9))
        if (const AVCodec* withAlpha =
                avcodec_find_decoder_by_name(id == AV_CODEC_ID_VP8 ? "libvpx" : "libvpx-vp9"))
            return withAlpha;
    return avcodec_find_decoder(id);
}

StreamDecoder::StreamDecoder(InputFile& input, int stream)
    : m_input(input), m_stream(stream), m_packet(makePacket()), m_frame(makeFrame()),
      m_pictures(*input.context()->streams[stream]->codecpar) {
    const AVStream* st = input.context()->streams[stream];
    const AVCodec* decoder = decoderFor(*st);
    if (decoder == nullptr)
        fail(input.path(), "no decoder for the video codec");
    m_codec.reset(avcodec_alloc_context3(decoder));
    if (!m_codec)
        fail(input.path(), "out of memory");
    checkRc(avcodec_parameters_to_context(m_codec.get(), st->codecpar), input.path(),
            "cannot set up the decoder");
    if ((m_codec->width != 0 || m_codec->height != 0) &&
        av_image_check_size(static_cast<unsigned>(m_codec->width), static_cast<unsigned>(m_codec->height), 0,
                            nullptr) < 0)
        fail(input.path(), "the picture size is not acceptable");
    m_codec->pkt_timebase = st->time_base;
    m_codec->max_pixels = MaxPixels;
    m_codec->thread_count = 0;
    m_codec->thread_type = threadTypesFor(st->codecpar->codec_id);
    checkRc(avcodec_open2(m_codec.get(), decoder, nullptr), input.path(), "cannot open the video decoder");
}

void StreamDecoder::flush() {
    avcodec_flush_buffers(m_codec.get());
    m_failuresWhileDraining = 0;
    m_inputDone = false;
    m_drained = false;
    m_packetsSinceFlush = 0;
    m_earliestSinceFlush = AV_NOPTS_VALUE;
}

// Sends the next packet of our stream, or the end-of-stream signal.
bool StreamDecoder::feed() {
    if (m_inputDone)
        return false;
    while (m_input.read(m_packet.get())) {
        if (m_packet->stream_index != m_stream) {
            av_packet_unref(m_packet.get());
            continue;
        }
        // Frame threads take the setting with each packet, so it may change
        // from one packet to the next. A packet without a picture is still
        // read for its parameter sets and markers; told it may skip, the
        // decoder takes it without the failure "no picture" would be.
        const bool skippable = (m_packet->pts != AV_NOPTS_VALUE && m_packet->pts < m_skipBefore) ||
                               m_pictures.holdsNoPicture(m_packet->data, m_packet->size);
        m_codec->skip_frame = m_keyframesOnly ? AVDISCARD_NONKEY
                              : skippable     ? AVDISCARD_NONREF
                                              : AVDISCARD_DEFAULT;
        ++m_packetsSinceFlush;
        if (m_packet->pts != AV_NOPTS_VALUE &&
            (m_earliestSinceFlush == AV_NOPTS_VALUE || m_packet->pts < m_earliestSinceFlush))
            m_earliestSinceFlush = m_packet->pts;
        const int rc = avcodec_send_packet(m_codec.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        if (rc == AVERROR(ENOMEM))
            fail(m_input.path(), "out of memory while decoding");
        if (rc < 0)
            ++m_decodeErrors; // a damaged packet: skip it, as players do
        return true;
    }
    m_inputDone = true;
    avcodec_send_packet(m_codec.get(), nullptr);
    return true;
}

AVFrame* StreamDecoder::nextDecodedFrame() {
    if (m_drained)
        return nullptr;
    m_input.arm(std::chrono::seconds(10));
    av_frame_unref(m_frame.get());
    for (;;) {
        const int rc = avcodec_receive_frame(m_codec.get(), m_frame.get());
        if (rc == 0) {
            // A picture the decoder could only partly make (damaged or cut-off
            // data, concealed) is a frame that failed to decode, not a frame.
            if ((m_frame->flags & AV_FRAME_FLAG_CORRUPT) || m_frame->decode_error_flags != 0) {
                ++m_decodeErrors;
                av_frame_unref(m_frame.get());
                continue;
            }
            if (av_image_check_size(static_cast<unsigned>(m_frame->width),
                                    static_cast<unsigned>(m_frame->height), 0, nullptr) < 0) {
                ++m_decodeErrors;
                av_frame_unref(m_frame.get());
                continue;
            }
            return m_frame.get();
        }
        if (rc == AVERROR_EOF) {
            m_drained = true;
            return nullptr;
        }
        if (rc == AVERROR(ENOMEM))
            fail(m_input.path(), "out of memory while decoding");
        if (m_input.expired())
            fail(m_input.path(), "timed out while decoding");
        if (rc != AVERROR(EAGAIN)) {
            ++m_decodeErrors;
            // With frame threads a damaged packet fails when its thread is
            // asked for its picture, which may be while the decoder is being
            // drained: the whole pictures still inside it come after.
            if (m_inputDone && ++m_failuresWhileDraining <= MaxFailuresWhileDraining)
                continue;
        }
        if (!feed()) {
            m_drained = true;
            return nullptr;
        }
    }
}

} // namespace strovane::ff
