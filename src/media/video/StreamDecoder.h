#pragma once
// Decodes the video stream of an InputFile into frames in presentation order.
// This is the decode half of the frame pipeline; colour conversion is a
// separate step (FrameConverter) so the two can run apart.

#include "media/video/FfmpegPtr.h"
#include "media/video/InputFile.h"
#include "media/video/PictureCheck.h"

#include <cstdint>

namespace strovane::ff {

// The kinds of threading (FF_THREAD_*) a decoder of this codec is given.
int threadTypesFor(AVCodecID codec) noexcept;

// The decoder for the stream: FFmpeg's own for its codec, or one that also
// decodes the alpha the container carries beside the pictures.
const AVCodec* decoderFor(const AVStream& stream) noexcept;

class StreamDecoder {
public:
    StreamDecoder(InputFile& input, int stream);

    // The next decoded frame, or nullptr after the last one. The frame stays
    // valid until the next call; take it with av_frame_move_ref to keep it.
    // Packets that fail to decode are skipped (see decodeErrors()).
    AVFrame* nextDecodedFrame();

    // Forgets everything buffered; call after seeking the input.
    void flush();

    // While set, frames presented before time (in the stream's time base) that
    // no other frame refers to are not decoded at all: a seek decoding up to
    // a frame needs only the pictures it is built from. Such frames then never
    // come out. Frames at or after time, and every reference frame, decode as
    // usual, so the frames that do come out are exact.
    void skipUnreferencedBefore(std::int64_t time) noexcept { m_skipBefore = time; }
    void stopSkipping() noexcept { m_skipBefore = INT64_MIN; }
    // While set, only frames the codec can make on their own (keyframes, and
    // for some codecs other intra pictures) are decoded; the rest never come
    // out. For reading keyframes only: a seek needs every reference.
    void keepKeyframesOnly(bool on) noexcept { m_keyframesOnly = on; }

    // What was sent to the decoder since it was made or last flushed: how
    // many of the stream's packets, and the earliest presentation time among
    // them (AV_NOPTS_VALUE when none carried one). Where a seek landed, and
    // how much it decoded to get there, without timing anything.
    int packetsSinceFlush() const noexcept { return m_packetsSinceFlush; }
    std::int64_t earliestTimeSinceFlush() const noexcept { return m_earliestSinceFlush; }

    bool finished() const noexcept { return m_drained; }
    int decodeErrors() const noexcept { return m_decodeErrors; }
    const AVCodecContext* codec() const noexcept { return m_codec.get(); }

private:
    bool feed();

    InputFile& m_input;
    int m_stream;
    CodecContextPtr m_codec;
    PacketPtr m_packet;
    FramePtr m_frame;
    PictureCheck m_pictures;
    bool m_inputDone = false;
    bool m_drained = false;
    int m_decodeErrors = 0;
    std::int64_t m_skipBefore = INT64_MIN;
    int m_packetsSinceFlush = 0;
    std::int64_t m_earliestSinceFlush = AV_NOPTS_VALUE;
    bool m_keyframesOnly = false;
    // A decoder that fails without end while drained is given up on.
    static constexpr int MaxFailuresWhileDraining = 64;
    int m_failuresWhileDraining = 0;
};

} // namespace strovane::ff
