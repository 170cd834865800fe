#pragma once
// MP4 and QuickTime files list every sample in the sample table the header
// holds: its size, position, times and keyframe flag. The demuxer takes
// nothing from a sample's bytes when it hands the sample over, so a pass over
// the packets needs none of them. While a SampleTablePass lives, reads of the
// input report the bytes the file holds where they are asked for without
// fetching them: the packets come out as a reading pass gives them (sizes,
// times, flags, and the end of a file cut off mid-sample), in a fraction of
// the time, but with meaningless contents.

#include "media/video/FrameIndex.h"
#include "media/video/InputFile.h"

#include <cstdint>
#include <vector>

namespace strovane::ff {

class SampleTablePass {
public:
    // Whether input's video stream can be passed over so: an unfragmented MP4
    // or QuickTime file whose sample table lists samples.
    static bool applies(const InputFile& input);

    explicit SampleTablePass(InputFile& input);
    ~SampleTablePass();
    SampleTablePass(const SampleTablePass&) = delete;
    SampleTablePass& operator=(const SampleTablePass&) = delete;

    // The video stream's packets from the first sample on, in the order and
    // with the times, flags and sizes the demuxer gives, less those that hold
    // no picture (PictureCheck: the bytes of small samples are read for it),
    // whose decoding times go to withoutPicture.
    std::vector<PacketInfo> packets(std::vector<std::int64_t>& withoutPicture);

private:
    static int readNothing(void* self, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* self, std::int64_t offset, int whence);

    InputFile& m_input;
    AVIOContext* m_io;
    void* m_opaque;
    int (*m_read)(void*, std::uint8_t*, int);
    std::int64_t (*m_seek)(void*, std::int64_t, int);
    std::int64_t m_size;
};

} // namespace strovane::ff
