#include "media/video/InputFile.h"

#include "media/video/FfmpegError.h"
#include "media/video/LibraryMessages.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <array>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <vector>

namespace strovane::ff {
namespace {

constexpr std::chrono::seconds OpenBudget{20};
constexpr std::chrono::seconds ReadBudget{10};

// Demuxers whose files name other files or streams to open (playlists,
// concatenation lists, numbered picture sequences, manifests, session
// descriptions). A video file must not make us read anything but itself.
constexpr std::array<std::string_view, 8> ReferringDemuxers = {"concat", "hls", "dash", "image2",
                                                               "imf",    "sdp", "rtsp", "rtp"};

// The kernel's own file systems: their files are views of kernel state, not
// stored bytes. They state no size or a false one, and a read may wait
// without end for something to happen (/proc/kmsg, trace_pipe).
bool isKernelFileSystem(const std::string& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0)
        return false;
    constexpr std::array<unsigned long, 6> Kernel = {
        0x9fa0,     // proc
        0x62656572, // sysfs
        0x64626720, // debugfs
        0x74726163, // tracefs
        0x73636673, // securityfs
        0x62656570, // configfs
    };
    for (const unsigned long magic : Kernel)
        if (static_cast<unsigned long>(info.f_type) == magic)
            return true;
    return false;
}

bool refersToOtherFiles(const AVInputFormat* format) {
    std::string_view names = format->name;
    while (!names.empty()) {
        const auto comma = names.find(',');
        const auto name = names.substr(0, comma);
        for (auto refused : ReferringDemuxers)
            if (name == refused)
                return true;
        names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
    }
    return false;
}

// Every open reads through the "file" protocol alone.
Dictionary fileOnly() {
    return {{"protocol_whitelist", "file"}};
}

} // namespace

InputFile::InputFile(std::string path, const std::atomic<bool>* stop)
    : m_path(std::move(path)), m_stop(stop) {
    routeLibraryMessages();
    open();
    chooseStreams();
}

InputFile::InputFile(std::string path, std::function<bool()> stopTest)
    : m_path(std::move(path)), m_stopTest(std::move(stopTest)) {
    routeLibraryMessages();
    open();
    chooseStreams();
}

void InputFile::checkStopped() const {
    if (stopped())
        fail(m_path, "stopped");
}

int InputFile::interrupted(void* self) noexcept {
    const auto* input = static_cast<InputFile*>(self);
    return input->stopped() || input->expired() ? 1 : 0;
}

const char* InputFile::interruption() const noexcept {
    return stopped() ? "stopped" : "timed out while reading";
}

void InputFile::open() {
    // Only regular files: a folder, a pipe or a device would fail late,
    // block, or never end.
    struct stat info {};
    if (::stat(m_path.c_str(), &info) != 0)
        fail(m_path, errorText(AVERROR(errno)));
    if (!S_ISREG(info.st_mode))
        fail(m_path, S_ISDIR(info.st_mode) ? "is a folder, not a video file" : "is not a regular file");
    if (isKernelFileSystem(m_path))
        fail(m_path, "is a file of the kernel's own (such as /proc or /sys), not a video file");

    // With the "file:" prefix FFmpeg takes the rest as the name as it stands:
    // a colon can't select another protocol.
    const std::string url = "file:" + m_path;
    const AVIOInterruptCB interrupt{&InputFile::interrupted, this};
    arm(OpenBudget);

    AVIOContext* io = nullptr;
    {
        Dictionary options = fileOnly();
        const int rc = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, &interrupt, &options.d);
        if (rc == AVERROR_EXIT)
            fail(m_path, interruption());
        checkRc(rc, m_path, "cannot open");
    }
    m_io.reset(io);

    // Probe first, so a referring demuxer is refused before it reads its header
    // (which is where it would open the other files).
    const AVInputFormat* format = nullptr;
    const int score = av_probe_input_buffer2(m_io.get(), &format, url.c_str(), nullptr, 0, 0);
    if (score < 0 || format == nullptr)
        fail(m_path, score == AVERROR_EXIT ? interruption() : "not a video or audio file FFmpeg knows");
    if (refersToOtherFiles(format))
        fail(m_path, std::string("refused: the \"") + format->name + "\" format refers to other files");

    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr)
        fail(m_path, "out of memory");
    raw->pb = m_io.get();
    // No AVFMT_FLAG_GENPTS: times FFmpeg invents for pictures that carry none
    // follow its guess of the picture order, which packed B-frames defeat;
    // the frame index tells stored times from missing ones instead.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->interrupt_callback = interrupt;
    Dictionary options = fileOnly();
    // On failure avformat_open_input frees the context itself.
    const int rc = avformat_open_input(&raw, url.c_str(), format, &options.d);
    if (rc == AVERROR_EXIT)
        fail(m_path, interruption());
    checkRc(rc, m_path, "cannot read the file's header");
    m_format.reset(raw);

    // Stream probing decodes a few frames: give those decoders our limits too.
    std::vector<AVDictionary*> perStream(m_format->nb_streams, nullptr);
    for (auto& d : perStream)
        av_dict_set_int(&d, "max_pixels", MaxPixels, 0);
    const int info_rc = avformat_find_stream_info(m_format.get(), perStream.data());
    for (auto& d : perStream)
        av_dict_free(&d);
    if (info_rc == AVERROR_EXIT)
        fail(m_path, interruption());
    checkRc(info_rc, m_path, "cannot read the stream information");
}

void InputFile::chooseStreams() {
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVStream* st = m_format->streams[i];
        const AVCodecParameters* par = st->codecpar;
        // A cover picture is a video stream of one frame; it is not the video.
        if (m_video < 0 && par->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            avcodec_find_decoder(par->codec_id) != nullptr)
            m_video = static_cast<int>(i);
        if (m_audio < 0 && par->codec_type == AVMEDIA_TYPE_AUDIO)
            m_audio = static_cast<int>(i);
    }
    if (m_video < 0 && m_audio < 0)
        fail(m_path, "has no video or audio track that can be decoded");
    // Reading skips what we never decode; with no video, the audio track is
    // what CheckFile reads.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const int index = static_cast<int>(i);
        const bool wanted = index == m_video || (m_video < 0 && index == m_audio);
        m_format->streams[i]->discard = wanted ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

bool InputFile::read(AVPacket* packet) {
    arm(ReadBudget);
    m_atStart = false;
    for (;;) {
        const int rc = av_read_frame(m_format.get(), packet);
        if (rc == 0) {
            if (m_format->streams[packet->stream_index]->discard == AVDISCARD_ALL) {
                av_packet_unref(packet);
                continue;
            }
            return true;
        }
        if (rc == AVERROR_EXIT || expired() || stopped())
            fail(m_path, interruption());
        if (rc != AVERROR_EOF)
            m_readError = errorText(rc);
        return false;
    }
}

} // namespace strovane::ff
