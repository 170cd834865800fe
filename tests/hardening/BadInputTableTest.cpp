// One table of bad and awkward inputs, each run through the engine and through
// strovane-cli. Refused inputs: CheckFile says no, Open throws naming the file,
// the CLI exits 1 naming it and leaves the output folder empty. Awkward but
// valid inputs (odd names, no frame rate, time running backwards) give every
// frame once. No input may make us open another file or a network address,
// and none takes more than seconds.

#include "HardeningSupport.h"
#include "media/MediaError.h"
#include "media/naming/FrameNaming.h"
#include "media/video/VideoFile.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <ostream>
#include <sys/stat.h>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

constexpr auto QuickEnough = std::chrono::seconds(15);

// What a row may point at: a file nobody may read and a port nobody may call.
struct Targets {
    const TempDir& dir;
    fs::path secret;
    int port;
    std::string url(const char* file) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + file;
    }
};

fs::path written(const fs::path& path, const std::string& bytes) {
    writeBytes(path, bytes);
    return path;
}

void putU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// The offset of a RIFF chunk's data (after its tag and size).
std::size_t chunkData(const std::string& bytes, const char* tag) {
    const std::size_t at = bytes.find(tag);
    if (at == std::string::npos)
        throw std::runtime_error(std::string("no ") + tag + " chunk");
    return at + 8;
}

// Refused: the reason in the message (nullptr: any reason). Played: how many
// frames, and the number frame k shows.
struct Expect {
    const char* reason = nullptr;
    int frames = 0;
    std::function<int(int)> shown = [](int k) { return k; };
};

struct BadInput {
    const char* name;
    std::function<fs::path(const Targets&)> make;
    Expect expect;
    bool played() const { return expect.frames > 0; }
};

void PrintTo(const BadInput& row, std::ostream* out) {
    *out << row.name;
}

fs::path copyNamed(const Targets& t, const std::string& name) {
    fs::copy_file(fixtureVideo(Fixture::H264Mp4), t.dir / name);
    return t.dir / name;
}

const char* const ReferralRefused = "refers to other files";
// Files of /proc and /sys are views of the kernel: no size or a false one,
// and reads that may wait for ever (/proc/kmsg waits for the next message).
const char* const KernelRefused = "a file of the kernel's own";

const BadInput BadInputs[] = {
    {"hls_playlist_naming_a_local_file",
     [](const Targets& t) {
         return written(t.dir / "list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" +
                                                 t.secret.string() + "\n#EXT-X-ENDLIST\n");
     },
     {ReferralRefused}},
    {"hls_playlist_naming_a_network_address",
     [](const Targets& t) {
         return written(t.dir / "live.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" +
                                                 t.url("a.ts") + "\n#EXT-X-ENDLIST\n");
     },
     {ReferralRefused}},
    {"ffconcat_naming_a_local_file",
     [](const Targets& t) {
         return written(t.dir / "join.ffconcat", "ffconcat version 1.0\nfile '" + t.secret.string() + "'\n");
     },
     {ReferralRefused}},
    {"ffconcat_naming_a_network_address",
     [](const Targets& t) {
         return written(t.dir / "net.ffconcat", "ffconcat version 1.0\nfile '" + t.url("a.mp4") + "'\n");
     },
     {ReferralRefused}},
    {"session_description_naming_a_network_address",
     [](const Targets& t) {
         return written(t.dir / "stream.sdp",
                        "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=clip\nc=IN IP4 127.0.0.1\nt=0 0\n"
                        "m=video " +
                            std::to_string(t.port) + " RTP/AVP 96\na=rtpmap:96 H264/90000\n");
     },
     {ReferralRefused}},
    {"ffmetadata_naming_a_local_file",
     [](const Targets& t) {
         return written(t.dir / "chapters.txt", ";FFMETADATA1\ntitle=" + t.secret.string() +
                                                    "\n[CHAPTER]\n"
                                                    "TIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=" +
                                                    t.secret.string() + "\n");
     },
     {"no video or audio track"}},
    {"absurd_size_in_a_raw_stream_header",
     [](const Targets& t) {
         return written(t.dir / "huge.y4m", "YUV4MPEG2 W60000 H60000 F25:1 Ip A1:1 C420jpeg\nFRAME\n" +
                                                std::string(4096, '\x80'));
     },
     {}},
    {"absurd_size_in_an_avi_header",
     [](const Targets& t) {
         const fs::path raw = t.dir / "raw.avi";
         if (!runFfmpeg("-f lavfi -i testsrc2=size=64x48:rate=25:duration=0.2 -c:v rawvideo -pix_fmt bgr24 " +
                        shellQuote(raw)))
             throw std::runtime_error("cannot make " + raw.string());
         std::string bytes = readFile(raw);
         fs::remove(raw);
         const std::size_t format = chunkData(bytes, "strf");
         putU32(bytes, format + 4, 40000); // biWidth
         putU32(bytes, format + 8, 40000); // biHeight
         return written(t.dir / "huge.avi", bytes);
     },
     {"no frame of the video can be decoded"}},
    {"frame_rate_of_0_over_0",
     [](const Targets& t) {
         std::string bytes = readFile(fixtureVideo(Fixture::MjpegAvi));
         putU32(bytes, chunkData(bytes, "avih"), 0);      // microseconds per frame
         putU32(bytes, chunkData(bytes, "strh") + 20, 0); // scale
         putU32(bytes, chunkData(bytes, "strh") + 24, 0); // rate
         return written(t.dir / "no rate.avi", bytes);
     },
     {nullptr, 30}},
    {"timestamps_that_go_backwards",
     [](const Targets& t) {
         // Two recordings glued together: the second starts ten seconds
         // before the first.
         const fs::path later = t.dir / "later.mpg";
         if (!runFfmpeg("-i " + shellQuote(fixtureVideo(Fixture::Mpeg2Ps)) +
                        " -c copy -output_ts_offset 10 -f vob " + shellQuote(later)))
             throw std::runtime_error("cannot make " + later.string());
         const std::string bytes = readFile(later) + readFile(fixtureVideo(Fixture::Mpeg2Ps));
         fs::remove(later);
         return written(t.dir / "glued.mpg", bytes);
     },
     {nullptr, 80, [](int k) { return (k - 1) % 40 + 1; }}},
    {"fifo_without_a_writer",
     [](const Targets& t) {
         // Opening it for reading would wait for a writer that never comes.
         if (::mkfifo((t.dir / "pipe.mp4").c_str(), 0644) != 0)
             throw std::runtime_error("cannot make a FIFO");
         return t.dir / "pipe.mp4";
     },
     {"is not a regular file"}},
    {"kernel_log", [](const Targets&) { return fs::path("/proc/kmsg"); }, {KernelRefused}},
    {"procfs_file", [](const Targets&) { return fs::path("/proc/self/status"); }, {KernelRefused}},
    {"sysfs_file",
     [](const Targets&) { return fs::path("/sys/devices/system/cpu/online"); },
     {KernelRefused}},
    {"name_with_spaces", [](const Targets& t) { return copyNamed(t, "my holiday clip.mp4"); }, {nullptr, 60}},
    {"name_with_colon_and_percent",
     [](const Targets& t) { return copyNamed(t, "file:take 2 at 50%d%%s.mp4"); },
     {nullptr, 60}},
    {"name_with_non_ascii",
     [](const Targets& t) { return copyNamed(t, "Ünïcødé 写真 🎞.mp4"); },
     {nullptr, 60}},
    {"name_of_the_longest_length",
     [](const Targets& t) { return copyNamed(t, std::string(255 - 4, 'n') + ".mp4"); },
     {nullptr, 60}},
};

class BadInputTable : public ::testing::TestWithParam<BadInput> {
protected:
    void SetUp() override {
        m_secret = m_dir / "secret.txt";
        writeBytes(m_secret, "not for a video reader\n");
        m_watch = std::make_unique<OpenWatch>(m_secret);
        fs::create_directory(m_dir / "out");
    }
    void TearDown() override {
        EXPECT_FALSE(m_watch->touched()) << "the referenced local file was opened";
        EXPECT_FALSE(m_listener.connected()) << "the referenced network address was called";
    }

    TempDir m_dir;
    fs::path m_secret;
    std::unique_ptr<OpenWatch> m_watch;
    Listener m_listener;
};

TEST_P(BadInputTable, ThroughTheEngine) {
    const BadInput& row = GetParam();
    const fs::path path = row.make(Targets{m_dir, m_secret, m_listener.port()});
    const auto start = std::chrono::steady_clock::now();
    VideoFile video;
    EXPECT_EQ(video.CheckFile(path.string()), row.played());
    try {
        video.Open(path.string());
        ASSERT_TRUE(row.played()) << "Open succeeded";
        EXPECT_EQ(video.FrameCount(), row.expect.frames);
        // Each frame once, its number telling which picture it is. (Glued
        // recordings are numbered by time, so not always in reading order.)
        std::vector<int> numbers;
        for (FrameBits bits = video.GetFrameBits(); !bits.empty(); bits = video.GetFrameBits()) {
            numbers.push_back(video.CurrentFrame());
            EXPECT_EQ(shownFrameNumber(bits.view()), row.expect.shown(video.CurrentFrame()))
                << "frame " << video.CurrentFrame();
        }
        std::sort(numbers.begin(), numbers.end());
        std::vector<int> everyNumber(static_cast<std::size_t>(row.expect.frames));
        std::iota(everyNumber.begin(), everyNumber.end(), 1);
        EXPECT_EQ(numbers, everyNumber);
    } catch (const MediaError& e) {
        EXPECT_FALSE(row.played()) << e.what();
        EXPECT_EQ(e.path(), path.string());
        EXPECT_EQ(std::string(e.what()).rfind(path.string() + ": ", 0), 0u) << e.what();
        if (row.expect.reason != nullptr) {
            EXPECT_NE(e.reason().find(row.expect.reason), std::string::npos) << e.what();
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, QuickEnough);
}

TEST_P(BadInputTable, ThroughTheCli) {
    const BadInput& row = GetParam();
    const fs::path path = row.make(Targets{m_dir, m_secret, m_listener.port()});
    const CliResult info = runCli("info " + shellQuote(path), m_dir.path());
    const CliResult extract = runCli("extract " + shellQuote(path) + " --out out --quiet", m_dir.path());
    // (frame opens the file for a seek, decoding nothing before it.)
    const CliResult frame = runCli("frame " + shellQuote(path) + " --time 0 --out out/one.bmp", m_dir.path());
    if (!row.played()) {
        for (const CliResult& r : {info, extract, frame}) {
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_EQ(r.err.rfind("strovane-cli: " + path.string() + ": ", 0), 0u) << r.err;
            if (row.expect.reason != nullptr) {
                EXPECT_NE(r.err.find(row.expect.reason), std::string::npos) << r.err;
            }
        }
        EXPECT_TRUE(fs::is_empty(m_dir / "out"));
        return;
    }
    EXPECT_EQ(info.exitCode, 0) << info.err;
    ASSERT_EQ(frame.exitCode, 0) << frame.err;
    EXPECT_EQ(shownFrameNumber(readBmp(m_dir / "out" / "one.bmp").view()), row.expect.shown(1));
    fs::remove(m_dir / "out" / "one.bmp");
    EXPECT_NE(info.out.find("FrameCount: " + std::to_string(row.expect.frames) + "\n"), std::string::npos)
        << info.out;
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    const fs::path sub = naming::outputSubfolder((m_dir / "out").string(), path.string());
    EXPECT_EQ(filesIn(sub).size(), static_cast<std::size_t>(row.expect.frames));
    EXPECT_EQ(brokenPictures(sub), std::vector<std::string>{});
    for (int k = 1; k <= row.expect.frames; ++k)
        EXPECT_EQ(shownFrameNumber(readBmp(sub / ("Frame" + std::to_string(k) + ".bmp")).view()),
                  row.expect.shown(k))
            << "Frame" << k;
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTable, ::testing::ValuesIn(BadInputs),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
