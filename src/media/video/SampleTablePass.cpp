#include "media/video/SampleTablePass.h"

#include "media/video/PictureCheck.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace strovane::ff {
namespace {

std::uint64_t be(const std::uint8_t* at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | at[i];
    return v;
}

// A fragmented file keeps most of its sample table in movie fragments among
// the samples, read as the pass reaches them: those must be read. Answers
// true only when the top-level boxes were walked to the end of the file
// without finding one.
bool unfragmented(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool whole = false;
    std::uint64_t at = 0;
    for (int boxes = 0; boxes < 4096; ++boxes) {
        std::array<std::uint8_t, 16> head{};
        const ssize_t got = ::pread(fd, head.data(), head.size(), static_cast<off_t>(at));
        if (got == 0) {
            whole = true;
            break;
        }
        if (got < 8)
            break;
        std::uint64_t size = be(head.data(), 4);
        const std::string_view type(reinterpret_cast<const char*>(head.data() + 4), 4);
        if (type == "moof" || type == "mfra")
            break;
        if (size == 1 && got >= 16)
            size = be(head.data() + 8, 8);
        if (size == 0) { // the last box runs to the end of the file
            whole = true;
            break;
        }
        if (size < 8)
            break;
        at += size;
    }
    ::close(fd);
    return whole;
}

// The bytes of the few samples looked into, read straight from the file
// (the demuxer's reads fetch nothing while the pass runs).
class SampleReader {
public:
    explicit SampleReader(const std::string& path) : m_path(path) {}
    ~SampleReader() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SampleReader(const SampleReader&) = delete;
    SampleReader& operator=(const SampleReader&) = delete;

    // The size bytes at position, or nullptr where they cannot all be read
    // (a sample cut off: a damaged one, which holds a picture for all we know).
    const std::uint8_t* read(std::int64_t position, int size) {
        if (m_fd < 0 && !m_tried) {
            m_tried = true;
            m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (m_fd < 0 || position < 0 || size <= 0)
            return nullptr;
        m_bytes.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::pread(m_fd, m_bytes.data(), m_bytes.size(), static_cast<off_t>(position));
        return got == static_cast<ssize_t>(size) ? m_bytes.data() : nullptr;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_tried = false;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

bool SampleTablePass::applies(const InputFile& input) {
    const AVFormatContext* format = input.context();
    if (input.videoStream() < 0 || !std::string_view(format->iformat->name).starts_with("mov,"))
        return false;
    const AVStream* st = format->streams[input.videoStream()];
    // DV carries its sound inside the pictures, which the demuxer reads out.
    return avformat_index_get_entries_count(st) > 0 && format->iformat->read_packet != nullptr &&
           st->codecpar->codec_id != AV_CODEC_ID_DVVIDEO && avio_size(format->pb) > 0 &&
           unfragmented(input.path());
}

SampleTablePass::SampleTablePass(InputFile& input)
    : m_input(input), m_io(input.context()->pb), m_opaque(m_io->opaque), m_read(m_io->read_packet),
      m_seek(m_io->seek), m_size(avio_size(m_io)) {
    m_io->opaque = this;
    m_io->read_packet = &SampleTablePass::readNothing;
    m_io->seek = &SampleTablePass::seek;
}

// From the first sample, straight from the demuxer: the generic layer's
// parser would look into the bytes, which are not there.
std::vector<PacketInfo> SampleTablePass::packets(std::vector<std::int64_t>& withoutPicture) {
    AVFormatContext* format = m_input.context();
    const int stream = m_input.videoStream();
    const PictureCheck pictures(*format->streams[stream]->codecpar);
    SampleReader reader(m_input.path());
    const AVIndexEntry* first = avformat_index_get_entry(format->streams[stream], 0);
    std::vector<PacketInfo> packets;
    if (first == nullptr ||
        av_seek_frame(format, stream, first->timestamp, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return packets;
    PacketPtr packet = makePacket();
    for (;;) {
        // (Reads here fetch nothing, so no blocking call looks at the stop.)
        m_input.checkStopped();
        const int rc = format->iformat->read_packet(format, packet.get());
        if (rc == AVERROR(EAGAIN))
            continue;
        if (rc < 0)
            break;
        if (packet->stream_index == stream && !(packet->flags & AV_PKT_FLAG_DISCARD) && packet->size > 0) {
            if (pictures.looksAt(packet->size) &&
                pictures.holdsNoPicture(reader.read(packet->pos, packet->size), packet->size))
                withoutPicture.push_back(packet->dts);
            else
                packets.push_back({packet->pts, packet->dts, packet->pos, packet->size,
                                   (packet->flags & AV_PKT_FLAG_KEY) != 0, packet->duration});
        }
        av_packet_unref(packet.get());
    }
    return packets;
}

SampleTablePass::~SampleTablePass() {
    m_io->opaque = m_opaque;
    m_io->read_packet = m_read;
    m_io->seek = m_seek;
    // The buffer holds bytes never fetched, and the file's own position is
    // not the one the reader counted: both are set right, so that the
    // demuxer can go on to read the samples for real.
    const std::int64_t at = m_seek(m_opaque, 0, SEEK_SET);
    m_io->buf_ptr = m_io->buffer;
    m_io->buf_end = m_io->buffer;
    m_io->pos = at < 0 ? 0 : at;
    m_io->eof_reached = 0;
    if (at < 0)
        m_input.leaveStart();
}

// The reader asks for size bytes at its position (pos is where the next
// read starts): it gets as many as the file holds there, up to the end.
int SampleTablePass::readNothing(void* self, std::uint8_t*, int size) {
    const auto* pass = static_cast<const SampleTablePass*>(self);
    const std::int64_t left = pass->m_size - pass->m_io->pos;
    if (left <= 0)
        return AVERROR_EOF;
    return static_cast<int>(std::min<std::int64_t>(size, left));
}

std::int64_t SampleTablePass::seek(void* self, std::int64_t offset, int whence) {
    const auto* pass = static_cast<const SampleTablePass*>(self);
    return pass->m_seek(pass->m_opaque, offset, whence);
}

} // namespace strovane::ff
