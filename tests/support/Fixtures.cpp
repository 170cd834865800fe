/*
 * Builds the test videos on demand and gives tests the helpers that check what a decoder shows.
 * fixtureVideo looks a fixture up in the Infos table and returns the cached file if there is one.
 * Otherwise make writes the fixture by running the ffmpeg tool on lavfi sources or raw RGB files,
 * sometimes followed by a byte-level edit from FixtureEdits.h, and the result is renamed into
 * place. Most sources draw each frame's own number as eight black or white bars. After decoding
 * through VideoFile (readAllFrames), shownFrameNumber reads that number back. referenceFrames and
 * rawRgbPictures collect the tool's own decode through a pipe, to compare against.
 */
#include "support/Fixtures.h"

#include "support/ChangeFixtures.h"
#include "support/Files.h"
#include "support/FixtureEdits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#ifndef STROVANE_FIXTURE_DIR
#error "STROVANE_FIXTURE_DIR must name the folder fixtures are kept in"
#endif

namespace fs = std::filesystem;

namespace strovane::test {
namespace {

// One entry per fixture. The name is both the cached file's name and, via fixtureTestName, the
// test's name. Width and height are the size as shown, so the turned fixtures list 48x64 for 64x48
// stored pictures. numberedFixtures takes only the entries whose numbered flag is set, in table
// order. fixtureInfo throws for any kind missing here.
constexpr FixtureInfo Infos[] = {
    {Fixture::H264Mp4, "h264-mp4", 64, 48, 60, 25, true, true},
    {Fixture::Mpeg2Ps, "mpeg2-ps", 64, 48, 40, 25, false, true},
    {Fixture::MjpegAvi, "mjpeg-avi", 64, 48, 30, 25, false, true},
    {Fixture::Wmv2Asf, "wmv2-asf", 128, 96, 30, 25, false, true},
    {Fixture::Mpeg4Mov, "mpeg4-mov", 64, 48, 30, 25, false, true},
    {Fixture::Vp9Webm, "vp9-webm", 64, 48, 30, 25, false, true},
    {Fixture::TenBit, "h264-10bit-mkv", 64, 48, 30, 25, false, true},
    {Fixture::OddSize, "ffv1-odd-mkv", 65, 49, 20, 25, false, true},
    {Fixture::Rotated, "rotated-mp4", 48, 64, 20, 25, false, true},
    {Fixture::SizeChange, "size-change-h264", 64, 48, 20, 25, false, true},
    {Fixture::AudioOnly, "audio-wav", 0, 0, 0, 0, true, false},
    {Fixture::Bars709Tagged, "bars-709-tagged", 1280, 720, 1, 25, false, false},
    {Fixture::Bars709Untagged, "bars-709-untagged", 1280, 720, 1, 25, false, false},
    {Fixture::Bars601Untagged, "bars-601-untagged", 640, 480, 1, 25, false, false},
    {Fixture::BarsFullRange, "bars-601-full", 640, 480, 1, 25, false, false},
    {Fixture::Bars709Tagged480, "bars-709-tagged-480", 640, 480, 1, 25, false, false},
    {Fixture::Bars601Tagged720, "bars-601-tagged-720", 1280, 720, 1, 25, false, false},
    {Fixture::BarsFullRangeVp9, "bars-601-full-vp9", 640, 480, 1, 25, false, false},
    {Fixture::Rotated180, "rotated-180-mp4", 64, 48, 20, 25, false, true},
    // Not numbered: the ffmpeg tool of Debian 12 does not mirror, so it is no reference.
    {Fixture::Mirrored, "mirrored-mp4", 64, 48, 20, 25, false, false},
    {Fixture::XvidAvi, "xvid-avi", 64, 48, 60, 25, false, true},
    {Fixture::PackedAvi, "packed-divx-avi", 64, 48, 40, 25, false, true},
    {Fixture::TsOneKeyframe, "ts-one-keyframe", 64, 48, 80, 25, false, true},
    {Fixture::SplicedMkv, "spliced-mkv", 64, 48, 80, 25, false, true},
    {Fixture::Theora444, "theora-444-ogv", 65, 49, 40, 25, false, true},
    {Fixture::RawMpeg1, "raw-mpeg1", 128, 96, 60, 25, false, true},
    {Fixture::InterlacedPs, "interlaced-ps", 64, 48, 40, 25, false, true},
    {Fixture::InterlacedH264, "interlaced-h264", 160, 120, 12, 25, false, false},
    // Not in the numbered set: the tool's own decode is not turned, and the
    // last three are not one picture every 40 ms from frame 1.
    {Fixture::SeiRotated, "sei-rotated-mkv", 48, 64, 20, 25, false, false},
    {Fixture::DroppedFrameAvi, "dropped-frame-avi", 64, 48, 39, 25, false, false},
    {Fixture::TrimmedMp4, "trimmed-mp4", 64, 48, 57, 25, false, false},
    {Fixture::TruncatedMp4, "truncated-mp4", 320, 240, 0, 25, false, false},
    {Fixture::UndecodableLastAvi, "undecodable-last-avi", 64, 48, 29, 25, false, false},
    {Fixture::AnamorphicPs, "anamorphic-ps", 64, 48, 30, 25, false, true},
    {Fixture::AnamorphicRotated, "anamorphic-rotated-mp4", 48, 64, 5, 25, false, false},
    {Fixture::LongMjpegAvi, "long-mjpeg-avi", 640, 360, 200, 25, false, false},
    {Fixture::CutShortMp4, "cut-short-mp4", 64, 48, 30, 25, false, false},
    {Fixture::DailyMkv, "daily-mkv", 64, 48, 40, 1.0 / 86400, false, false},
    {Fixture::GopMp4, "gop-mp4", 64, 48, 120, 25, false, false},
    {Fixture::GopTs, "gop-ts", 64, 48, 120, 25, false, false},
    {Fixture::GopMkv, "gop-mkv", 64, 48, 120, 25, false, false},
    {Fixture::OpenGopPs, "open-gop-ps", 64, 48, 120, 25, false, false},
    {Fixture::CutOpenGopM1v, "cut-open-gop-m1v", 64, 48, 60, 25, false, false},
    {Fixture::CutOpenGopPs, "cut-open-gop-ps", 64, 48, 60, 25, false, false},
    {Fixture::SplicedTs, "spliced-ts", 64, 48, 120, 25, false, false},
    {Fixture::SplicedPs, "spliced-ps", 64, 48, 120, 25, false, false},
    {Fixture::WrongSyncMp4, "wrong-sync-mp4", 64, 48, 120, 25, false, false},
    {Fixture::WrongSyncMpeg4Mp4, "wrong-sync-mpeg4-mp4", 64, 48, 120, 25, false, false},
    {Fixture::EndMarkerMp4, "end-marker-mp4", 64, 48, 11, 25, false, false},
    {Fixture::VariableGif, "variable-gif", 64, 48, 20, 20 / 2.06, false, false},
    {Fixture::OneFpsAsf, "one-fps-asf", 128, 96, 2, 1, false, false},
    // HDR:
    {Fixture::ChartSdr, "chart-sdr-mp4", 128, 72, 8, 25, false, false},
    {Fixture::ChartHlg, "chart-hlg-hevc-mkv", 128, 72, 8, 25, false, false},
    {Fixture::ChartPq, "chart-pq-hevc-mkv", 128, 72, 8, 25, false, false},
    {Fixture::ChartVp9Pq, "chart-pq-vp9-webm", 128, 72, 8, 25, false, false},
    // Transparency:
    {Fixture::AlphaApng, "alpha-apng", 64, 48, 4, 25, false, false},
    {Fixture::AlphaGif, "alpha-gif", 64, 48, 4, 25, false, false},
    {Fixture::AlphaVp9Webm, "alpha-vp9-webm", 64, 48, 4, 25, false, false},
    {Fixture::AlphaVp8Webm, "alpha-vp8-webm", 64, 48, 4, 25, false, false},
    {Fixture::AlphaQtrleMov, "alpha-qtrle-mov", 64, 48, 4, 25, false, false},
    {Fixture::AlphaProResMov, "alpha-prores-mov", 64, 48, 4, 25, false, false},
    // Deep samples:
    {Fixture::Ffv1TenBit, "ffv1-10bit-mkv", 64, 48, 4, 25, false, false},
    {Fixture::HlgHevc, "hevc-hlg-mkv", 64, 48, 4, 25, false, false},
    {Fixture::PqHevc, "hevc-pq-mkv", 64, 48, 4, 25, false, false},
    {Fixture::Prores4444Alpha, "prores-4444-alpha-mov", 64, 48, 2, 25, false, false},
    // Changes in known places:
    {Fixture::ScenesMp4, "scenes-mp4", 160, 120, 180, 25, false, false},
    {Fixture::ScenesNoisyMp4, "scenes-noisy-mp4", 160, 120, 180, 25, false, false},
    {Fixture::DuplicatesMp4, "duplicates-mp4", 160, 120, 70, 25, false, false},
};

// One colour and one alpha per 16-pixel band of alphaBandsSource, running from fully transparent
// (0) to opaque (255).
constexpr Rgb AlphaBandColours[AlphaBands] = {{20, 200, 60}, {200, 40, 40}, {40, 80, 220}, {230, 180, 20}};
constexpr int AlphaBandAlphas[AlphaBands] = {0, 28, 128, 255};

// Indexed by writeBarsRgb as x * BarCount / width, so each bar takes an equal share of the row.
constexpr Rgb Bars[BarCount] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {16, 16, 16}};

// Greys from mid-grey to white, then colours and near-black.
constexpr Rgb ChartColours[ChartBars] = {{118, 118, 118}, {180, 180, 180}, {235, 235, 235}, {255, 255, 255},
                                         {191, 0, 0},     {0, 191, 0},     {0, 0, 191},     {16, 16, 16}};

// The chart's frames as raw RGB24, one after the other.
void writeChartRgb(const fs::path& to, int width, int height, int frames) {
    std::ofstream out(to, std::ios::binary);
    std::vector<char> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int frame = 1; frame <= frames; ++frame) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The top two thirds of the picture are the chart's bars. The rest is a grey strip
                // whose level changes with the frame. For a height of 72, rows 0 to 47 are bars
                // and rows 48 to 71 are strip, and frame 8 gives a strip level of 220.
                const Rgb c = y < height * 2 / 3
                                  ? ChartColours[x * ChartBars / width]
                                  : Rgb{chartStrip(frame), chartStrip(frame), chartStrip(frame)};
                // The picture is packed RGB24 with no padding: pixel (x, y) starts at byte 3 * (y
                // * width + x).
                char* at = &picture[3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(x))];
                at[0] = static_cast<char>(c.r);
                at[1] = static_cast<char>(c.g);
                at[2] = static_cast<char>(c.b);
            }
        out.write(picture.data(), static_cast<std::streamsize>(picture.size()));
    }
}

// Put before every set of arguments. -nostdin stops the tool from reading the terminal, and -y
// lets it overwrite a leftover output file.
const char* const Quiet = "-nostdin -hide_banner -loglevel error -y ";

// Frames numbered from first, as eight bars: lowest bit on the left.
std::string numberedSource(int width, int height, int frames, int first = 1, const char* format = "yuv420p") {
    // geq takes bit floor(X*8/W) of N+first, where N counts from 0, and makes that column band 235
    // when the bit is set and 16 when it is clear. Chroma stays at a neutral 128. For width 64 and
    // first 1, frame N=4 shows 5 (binary 101), so pixels 0-7 and 16-23 are white. Only the low
    // eight bits are drawn. The commas are escaped with backslashes so the filter graph does not
    // split on them.
    std::ostringstream s;
    s << "-f lavfi -i \"color=c=black:s=" << width << 'x' << height << ":r=25,format=" << format
      << ",geq=lum='if(mod(floor((N+" << first
      << ")/pow(2\\,floor(X*8/W)))\\,2)\\,235\\,16)':cb=128:cr=128\" -frames:v " << frames << ' ';
    return s.str();
}

// The transparency fixtures' picture: four bands of AlphaBandColours and
// AlphaBandAlphas, 0.16 s (4 frames) of it. (A finite source: a palette is
// made from every frame before the first is written.)
std::string alphaBandsSource() {
    // Builds a nested geq choice on X. With four bands it gives
    // if(lt(X,16),v0,if(lt(X,32),v1,if(lt(X,48),v2,v3))) and closes the three open ifs at the end.
    const auto pick = [](auto value) {
        std::ostringstream s;
        s << "'";
        for (int band = 0; band < AlphaBands - 1; ++band)
            s << "if(lt(X\\," << (band + 1) * 16 << ")\\," << value(band) << "\\,";
        s << value(AlphaBands - 1) << std::string(AlphaBands - 1, ')') << "'";
        return s.str();
    };
    std::ostringstream s;
    // Starts from transparent black, and d=0.16 at 25 frames a second gives the four frames. Each
    // of r, g, b and a gets its own band choice.
    s << "-f lavfi -i \"color=c=black@0:s=64x48:r=25:d=0.16,format=rgba,geq="
      << "r=" << pick([](int b) { return AlphaBandColours[b].r; })
      << ":g=" << pick([](int b) { return AlphaBandColours[b].g; })
      << ":b=" << pick([](int b) { return AlphaBandColours[b].b; })
      << ":a=" << pick([](int b) { return AlphaBandAlphas[b]; }) << "\" ";
    return s.str();
}

// Writes one still picture of raw RGB24 bars for the rawvideo input of the Bars fixtures. Every
// row is the same, so the row is built once and written height times.
void writeBarsRgb(const fs::path& to, int width, int height) {
    std::ofstream out(to, std::ios::binary);
    std::vector<char> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        // For width 1280 each bar covers 1280 / BarCount columns, and column x falls in bar x *
        // BarCount / 1280.
        const Rgb c = Bars[x * BarCount / width];
        row[3 * x] = static_cast<char>(c.r);
        row[3 * x + 1] = static_cast<char>(c.g);
        row[3 * x + 2] = static_cast<char>(c.b);
    }
    for (int y = 0; y < height; ++y)
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
}

// The track header's matrix of the first track of an MP4 file, set to show
// a stored point (x, y) at (a*x + c*y, b*x + d*y), each of a..d being -1, 0
// or 1 (the ffmpeg tool of Debian 12 cannot write one).
void setDisplayMatrix(const fs::path& file, int a, int b, int c, int d) {
    std::string bytes = readFile(file);
    // Takes the first "tkhd" bytes in the file, so the result is only right when that is the first
    // track's header.
    const auto at = bytes.find("tkhd");
    if (at == std::string::npos)
        throw std::runtime_error("no track header in " + file.string());
    // type(4) version+flags(4) times, id, reserved, duration(20) reserved(8) layer..volume(8)
    const std::size_t matrix = at + 4 + 4 + 20 + 8 + 8;
    // a..d are stored as 16.16 fixed point. For example, -1 becomes 0xFFFF0000 through the
    // two's-complement cast.
    const auto fixed = [](int v) { return static_cast<std::uint32_t>(v * 0x10000); };
    // The matrix is stored row by row as {a, b, u, c, d, v, x, y, w}. The offsets and u, v are set
    // to 0, and w keeps the value the format uses for 1.
    const std::uint32_t values[9] = {fixed(a), fixed(b), 0, fixed(c), fixed(d), 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        for (int byte = 0; byte < 4; ++byte)
            bytes[matrix + 4 * i + byte] = static_cast<char>((values[i] >> (24 - 8 * byte)) & 0xff);
    writeFile(file, bytes);
}

// Writes fixture kind to out and throws when any tool run reports failure. Cases that need
// intermediate files name them after out with a suffix and remove them whether or not the run
// worked.
void make(Fixture kind, const fs::path& out) {
    // Quoted once, because out ends up inside a shell command line.
    const std::string o = shellQuote(out);
    const std::string q = Quiet;
    bool ok = true;
    switch (kind) {
    // 60 pictures at 25 a second last 2.4 s, which matches the tone's length. -g 250 leaves frame
    // 1 as the only keyframe.
    case Fixture::H264Mp4:
        // The video input last: its -frames:v must not land on another input.
        ok = runFfmpeg(
            "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2.4 " + numberedSource(64, 48, 60) +
            "-ac 2 -c:a aac -b:a 64k -c:v libx264 -preset veryfast -bf 3 -g 250 -pix_fmt yuv420p -f mp4 " +
            o);
        break;
    case Fixture::Mpeg2Ps:
        ok = runFfmpeg(numberedSource(64, 48, 40) + "-c:v mpeg2video -bf 2 -g 12 -q:v 2 -f vob " + o);
        break;
    case Fixture::AnamorphicPs:
        ok = runFfmpeg(numberedSource(64, 48, 30) +
                       "-c:v mpeg2video -bf 2 -g 12 -q:v 2 -aspect 16:9 -f vob " + o);
        break;
    case Fixture::ScenesMp4:
    case Fixture::ScenesNoisyMp4:
        ok = runFfmpeg(scenesFixtureArguments(kind == Fixture::ScenesNoisyMp4) + "-f mp4 " + o);
        break;
    case Fixture::DuplicatesMp4:
        ok = runFfmpeg(duplicatesFixtureArguments() + "-f mp4 " + o);
        break;
    case Fixture::LongMjpegAvi:
        ok = runFfmpeg(numberedSource(640, 360, 200) + "-c:v mjpeg -pix_fmt yuvj420p -q:v 3 -f avi " + o);
        break;
    case Fixture::MjpegAvi:
        ok = runFfmpeg(numberedSource(64, 48, 30) + "-c:v mjpeg -pix_fmt yuvj420p -q:v 3 -f avi " + o);
        break;
    case Fixture::Wmv2Asf:
        ok = runFfmpeg(numberedSource(128, 96, 30) + "-c:v wmv2 -qmin 1 -q:v 1 -f asf " + o);
        break;
    case Fixture::Mpeg4Mov:
        ok = runFfmpeg(numberedSource(64, 48, 30) + "-c:v mpeg4 -bf 2 -q:v 3 -f mov " + o);
        break;
    case Fixture::Vp9Webm:
        ok = runFfmpeg(numberedSource(64, 48, 30) +
                       "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 300k -f webm " + o);
        break;
    case Fixture::TenBit:
        ok = runFfmpeg(numberedSource(64, 48, 30) +
                       "-pix_fmt yuv420p10le -c:v libx264 -preset veryfast -f matroska " + o);
        break;
    case Fixture::OddSize:
        ok = runFfmpeg(numberedSource(65, 49, 20, 1, "yuv444p") + "-c:v ffv1 -f matroska " + o);
        break;
    case Fixture::Rotated:
    case Fixture::Rotated180:
    case Fixture::Mirrored:
        // Stored turned back the other way, so that shown as the matrix says,
        // the bars read as in every other fixture (the quarter turn is read
        // down the picture instead).
        ok = runFfmpeg(numberedSource(64, 48, 20) +
                       (kind == Fixture::Rotated180 ? "-vf hflip,vflip "
                        : kind == Fixture::Mirrored ? "-vf hflip "
                                                    : "") +
                       "-c:v libx264 -preset veryfast -bf 0 -f mp4 " + o);
        // Per setDisplayMatrix, (0, 1, -1, 0) shows stored (x, y) at (-y, x), (-1, 0, 0, -1) at
        // (-x, -y), and (-1, 0, 0, 1) at (-x, y). The hflip/vflip already applied to the stored
        // picture undoes the half turn and the mirror.
        if (ok && kind == Fixture::Rotated)
            setDisplayMatrix(out, 0, 1, -1, 0); // a quarter turn clockwise
        else if (ok && kind == Fixture::Rotated180)
            setDisplayMatrix(out, -1, 0, 0, -1);
        else if (ok)
            setDisplayMatrix(out, -1, 0, 0, 1);
        break;
    case Fixture::AnamorphicRotated:
        // Pixels 4/3 wide and a quarter turn, so the size as shown needs both the aspect and the
        // matrix.
        ok = runFfmpeg(numberedSource(64, 48, 5) +
                       "-vf setsar=4/3 -c:v libx264 -preset veryfast -bf 0 -f mp4 " + o);
        if (ok)
            setDisplayMatrix(out, 0, 1, -1, 0);
        break;
    case Fixture::SizeChange: {
        // Two raw streams joined byte for byte: ten 64x48 pictures numbered 1-10, then ten 96x64
        // pictures numbered 11-20. A raw H.264 stream carries no container, so the join needs no
        // other edit.
        const fs::path a = out.string() + ".a.h264", b = out.string() + ".b.h264";
        ok = runFfmpeg(numberedSource(64, 48, 10) + "-c:v libx264 -preset veryfast -bf 0 -f h264 " +
                       shellQuote(a)) &&
             runFfmpeg(numberedSource(96, 64, 10, 11) + "-c:v libx264 -preset veryfast -bf 0 -f h264 " +
                       shellQuote(b));
        if (ok)
            writeFile(out, readFile(a) + readFile(b));
        fs::remove(a);
        fs::remove(b);
        break;
    }
    case Fixture::XvidAvi:
        ok = runFfmpeg(numberedSource(64, 48, 60) + "-c:v mpeg4 -vtag XVID -bf 2 -q:v 3 -f avi " + o);
        break;
    case Fixture::PackedAvi:
    case Fixture::DroppedFrameAvi: {
        // Packing needs single B-frames, hence -bf 1. The dropped-frame variant uses -bf 0 so that
        // each chunk holds one whole picture.
        const fs::path plain = out.string() + ".plain.avi";
        ok =
            runFfmpeg(numberedSource(64, 48, 40) + "-c:v mpeg4 -vtag DX50 -bf " +
                      (kind == Fixture::PackedAvi ? "1" : "0") + " -g 12 -q:v 3 -f avi " + shellQuote(plain));
        if (ok && kind == Fixture::PackedAvi)
            packBFrames(plain, out);
        else if (ok)
            emptyVideoChunk(plain, out, 20);
        fs::remove(plain);
        break;
    }
    case Fixture::UndecodableLastAvi: {
        const fs::path whole = out.string() + ".whole.avi";
        ok = runFfmpeg(numberedSource(64, 48, 30) + "-c:v mjpeg -pix_fmt yuvj420p -q:v 3 -f avi " +
                       shellQuote(whole));
        if (ok)
            zeroVideoChunk(whole, out, 29);
        fs::remove(whole);
        break;
    }
    case Fixture::TsOneKeyframe:
        // -sc_threshold 0 stops scene-cut keyframes, and -g 1000 is longer than the 80 frames, so
        // only frame 1 is a keyframe.
        ok = runFfmpeg(numberedSource(64, 48, 80) +
                       "-c:v libx264 -preset veryfast -bf 2 -g 1000 -sc_threshold 0 -f mpegts " + o);
        break;
    case Fixture::SplicedMkv:
        // The muxer starts its second cluster at the keyframe of frame 41.
        ok = runFfmpeg(numberedSource(64, 48, 80) +
                       "-c:v libx264 -preset veryfast -bf 2 -g 40 -keyint_min 40 -sc_threshold 0 "
                       "-cluster_time_limit 1560 -write_crc32 0 -f matroska " +
                       o);
        // 40 frames at 25 a second span 1600 ms, so the 1560 ms limit has passed by frame 41's
        // keyframe. restartClusterTimes needs the -write_crc32 0 given here.
        if (ok)
            restartClusterTimes(out);
        break;
    case Fixture::Theora444:
        ok = runFfmpeg(numberedSource(65, 49, 40, 1, "yuv444p") + "-c:v libtheora -q:v 7 -f ogg " + o);
        break;
    case Fixture::RawMpeg1:
        ok = runFfmpeg(numberedSource(128, 96, 60) + "-c:v mpeg1video -qmin 1 -q:v 1 -f mpeg1video " + o);
        break;
    case Fixture::InterlacedPs:
        ok = runFfmpeg(numberedSource(64, 48, 40) +
                       "-c:v mpeg2video -flags +ilme+ildct -top 1 -bf 2 -q:v 2 -f vob " + o);
        break;
    case Fixture::InterlacedH264:
        // Bars sliding 5 pixels a picture over a slow vertical ramp, two
        // pictures of 50 a second woven into each frame.
        ok = runFfmpeg("-f lavfi -i \"color=c=black:s=160x120:r=50,format=yuv420p,"
                       "geq=lum='if(mod(floor((X+N*5)/12)\\,2)\\,200\\,30)+Y/4':cb=128:cr=128\" "
                       "-vf \"tinterlace=mode=interleave_top,fieldorder=tff\" -c:v libx264 -preset veryfast "
                       "-flags +ilme+ildct -x264-params tff=1 -g 6 -bf 2 -frames:v 12 -f mp4 " +
                       o);
        break;
    case Fixture::SeiRotated:
        // Turned by the stream alone: the container keeps no matrix.
        ok = runFfmpeg(numberedSource(64, 48, 20) +
                       "-c:v libx264 -preset veryfast -bf 0 "
                       "-bsf:v h264_metadata=display_orientation=insert:rotate=270 -f matroska " +
                       o);
        break;
    case Fixture::TrimmedMp4: {
        const fs::path whole = out.string() + ".whole.mp4";
        // 90 frames with keyframes every 25 (frames 1, 26, 51, 76), then stream-copied from 1.3 s,
        // which is 32.5 frame durations in.
        ok = runFfmpeg(numberedSource(64, 48, 90) + "-c:v libx264 -preset veryfast -bf 2 -g 25 -f mp4 " +
                       shellQuote(whole)) &&
             runFfmpeg("-ss 1.3 -i " + shellQuote(whole) + " -c copy -f mp4 " + o);
        fs::remove(whole);
        break;
    }
    case Fixture::TruncatedMp4: {
        const fs::path whole = out.string() + ".whole.mp4";
        // One encoder thread: the same bytes every time, so the cut lands in
        // the same sample (x264's threads make each encode differ, and some
        // cuts leave a concealed picture, which counts as failed).
        ok = runFfmpeg("-f lavfi -i testsrc2=s=320x240:r=25 -frames:v 180 -c:v libx264 -threads 1 "
                       "-preset veryfast -bf 2 -g 50 -movflags +faststart -f mp4 " +
                       shellQuote(whole));
        // +faststart puts the index before the sample data, so keeping the first half of the bytes
        // keeps the whole index but only part of the samples it points to.
        if (ok) {
            const std::string bytes = readFile(whole);
            writeFile(out, bytes.substr(0, bytes.size() / 2));
        }
        fs::remove(whole);
        break;
    }
    case Fixture::CutShortMp4: {
        const fs::path whole = out.string() + ".whole.mp4";
        ok = runFfmpeg(numberedSource(64, 48, 50) +
                       "-c:v libx264 -threads 1 -preset veryfast -bf 0 -g 50 -movflags +faststart -f mp4 " +
                       shellQuote(whole));
        // Also fails, and so throws, when the first file has no 30th video packet. With -bf 0 and
        // one keyframe in 50 frames, the cut leaves frames 1-30.
        ok = ok && cutAfterPacket(whole, out, 30);
        fs::remove(whole);
        break;
    }
    case Fixture::DailyMkv:
        // settb=1 makes the time base one second, and setpts N*86400/TB then puts frame N at N
        // days. passthrough keeps those times instead of making a constant rate.
        ok = runFfmpeg(numberedSource(64, 48, 40) +
                       "-vf settb=1,setpts=N*86400/TB -fps_mode passthrough -c:v mjpeg -pix_fmt yuvj420p "
                       "-f matroska " +
                       o);
        break;
    case Fixture::GopMp4:
    case Fixture::GopTs:
    case Fixture::GopMkv:
        // -keyint_min equal to -g and no scene cuts make keyframes exactly at frames 1, 13, 25 and
        // so on, in all three containers.
        ok = runFfmpeg(numberedSource(64, 48, 120) +
                       "-c:v libx264 -preset veryfast -bf 2 -g 12 -keyint_min 12 -sc_threshold 0 -f " +
                       (kind == Fixture::GopMp4  ? "mp4 "
                        : kind == Fixture::GopTs ? "mpegts "
                                                 : "matroska ") +
                       o);
        break;
    case Fixture::OpenGopPs:
        // A 100-byte packet size spreads each picture over many small packets in the program
        // stream.
        ok = runFfmpeg(numberedSource(64, 48, 120) +
                       "-c:v mpeg1video -g 15 -bf 2 -q:v 2 -packetsize 100 -f mpeg " + o);
        break;
    case Fixture::CutOpenGopM1v:
    case Fixture::CutOpenGopPs: {
        const fs::path whole = out.string() + ".whole.m1v", cut = out.string() + ".cut.m1v";
        ok = runFfmpeg(numberedSource(64, 48, 90) + "-c:v mpeg1video -g 15 -bf 2 -q:v 2 -f mpeg1video " +
                       shellQuote(whole));
        // 90 frames in groups of 15 start groups at frames 1, 16 and 31. Cutting at group 3 keeps
        // 90 - 30 = 60 frames, as the table says.
        if (ok)
            cutAtGroupOfPictures(whole, cut, 3);
        // The PS variant puts the same cut stream into a VOB by stream copy. The m1v variant is
        // the cut file itself.
        if (ok && kind == Fixture::CutOpenGopPs)
            ok = runFfmpeg("-i " + shellQuote(cut) + " -c copy -f vob " + o);
        else if (ok)
            fs::rename(cut, out);
        fs::remove(whole);
        // After a rename, cut no longer exists, and fs::remove just returns false.
        fs::remove(cut);
        break;
    }
    case Fixture::SplicedTs:
    case Fixture::SplicedPs: {
        const char* const codec = kind == Fixture::SplicedTs
                                      ? "-c:v libx264 -preset veryfast -bf 2 -g 12 -keyint_min 12 "
                                        "-sc_threshold 0 -f mpegts "
                                      : "-c:v mpeg2video -bf 2 -g 12 -q:v 2 -f vob ";
        const fs::path a = out.string() + ".a", b = out.string() + ".b";
        // The second half is numbered 61-120, but its own timestamps start again from the
        // beginning, so the joined bytes carry 120 frames in two time runs.
        ok = runFfmpeg(numberedSource(64, 48, 60) + codec + shellQuote(a)) &&
             runFfmpeg(numberedSource(64, 48, 60, 61) + codec + shellQuote(b));
        if (ok)
            writeFile(out, readFile(a) + readFile(b));
        fs::remove(a);
        fs::remove(b);
        break;
    }
    case Fixture::WrongSyncMp4:
    case Fixture::WrongSyncMpeg4Mp4:
        ok = runFfmpeg(numberedSource(64, 48, 120) +
                       (kind == Fixture::WrongSyncMp4
                            ? "-c:v libx264 -preset veryfast -bf 0 -g 12 -keyint_min 12 -sc_threshold 0 "
                            : "-c:v mpeg4 -bf 0 -g 12 -q:v 3 ") +
                       "-f mp4 " + o);
        // With -bf 0 -g 12 the true sync samples are frames 1, 13, 25 and so on. After the shift,
        // the table lists 1, 14, 26 and so on.
        if (ok)
            shiftSyncSamples(out);
        break;
    case Fixture::EndMarkerMp4: {
        // The tool's parser makes an access unit of what follows a delimiter.
        const fs::path raw = out.string() + ".h264";
        ok = runFfmpeg(numberedSource(64, 48, 11) + "-c:v libx264 -preset veryfast -bf 0 -f h264 " +
                       shellQuote(raw));
        if (ok) {
            // Added after the last of the 11 pictures of the raw stream.
            static const char delimiterAndEnd[] = {0, 0, 0, 1, 0x09, '\xf0', 0, 0, 0, 1, 0x0b};
            writeFile(raw, readFile(raw) + std::string(delimiterAndEnd, sizeof delimiterAndEnd));
            // -r 25 is given as an input option because raw H.264 brings no times of its own.
            ok = runFfmpeg("-r 25 -i " + shellQuote(raw) + " -c copy -f mp4 " + o);
        }
        fs::remove(raw);
        break;
    }
    case Fixture::VariableGif:
        // Frame n at 10n + (n*n mod 7) hundredths: no rate fits the times
        // but the clock's. The muxer shows the last as long as the one before.
        // (A source of 100 a second, for the encoder's clock to count hundredths.)
        ok = runFfmpeg("-f lavfi -i testsrc=s=64x48:r=100 -frames:v 20 "
                       "-vf \"setpts='N*10+mod(N*N\\,7)'\" -fps_mode passthrough -f gif " +
                       o);
        break;
    case Fixture::OneFpsAsf:
        // -r 1 after the input sets the output rate to one frame a second.
        ok = runFfmpeg(numberedSource(128, 96, 2) + "-r 1 -c:v wmv2 -q:v 2 -f asf " + o);
        break;
    case Fixture::ChartSdr:
    case Fixture::ChartHlg:
    case Fixture::ChartPq:
    case Fixture::ChartVp9Pq: {
        const FixtureInfo& info = fixtureInfo(kind);
        const fs::path raw = out.string() + ".rgb";
        // The raw chart file is written from the table's size and frame count, so the encode reads
        // exactly what the table describes.
        writeChartRgb(raw, info.width, info.height, info.frames);
        std::ostringstream args;
        args << "-f rawvideo -pix_fmt rgb24 -s " << info.width << 'x' << info.height << " -r 25 -i "
             << shellQuote(raw) << ' ';
        // SDR white at 203 nits (npl): where HDR puts its reference white.
        const std::string toHdr =
            std::string("-vf \"format=gbrp,zscale=rin=full:tin=bt709:pin=bt709:min=gbr:") +
            "r=tv:p=bt2020:m=bt2020nc:npl=203:t=" +
            (kind == Fixture::ChartHlg ? "arib-std-b67" : "smpte2084") +
            ",format=yuv420p10le\" -color_primaries bt2020 -colorspace bt2020nc "
            "-color_range tv -color_trc " +
            (kind == Fixture::ChartHlg ? "arib-std-b67 " : "smpte2084 ");
        // -qp 0 and -g 4: the eight frames start keyframes at frames 1 and 5.
        if (kind == Fixture::ChartSdr)
            args << "-vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p -c:v libx264 -qp 0 -g 4 "
                    "-colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv -f mp4 ";
        else if (kind == Fixture::ChartVp9Pq)
            args << toHdr << "-c:v libvpx-vp9 -profile:v 2 -lossless 1 -g 4 -f webm ";
        else
            args << toHdr
                 << "-c:v libx265 -x265-params log-level=error:lossless=1:keyint=4:min-keyint=4 "
                    "-f matroska ";
        ok = runFfmpeg(args.str() + o);
        fs::remove(raw);
        break;
    }
    case Fixture::AlphaApng:
        // -plays 0 sets the animation to loop without end.
        ok = runFfmpeg(alphaBandsSource() + "-plays 0 -f apng " + o);
        break;
    case Fixture::AlphaGif:
        // One copy of the input makes the palette with a transparent entry, and the other is
        // mapped onto it. Bands 0 and 1 have alpha below 128 and so become transparent.
        ok = runFfmpeg(alphaBandsSource() +
                       "-vf \"split[a][b];[a]palettegen=reserve_transparent=1[p];"
                       "[b][p]paletteuse=alpha_threshold=128\" -f gif " +
                       o);
        break;
    case Fixture::AlphaVp9Webm:
        ok = runFfmpeg(alphaBandsSource() + "-c:v libvpx-vp9 -pix_fmt yuva420p -lossless 1 -f webm " + o);
        break;
    case Fixture::AlphaVp8Webm:
        ok = runFfmpeg(alphaBandsSource() + "-c:v libvpx -pix_fmt yuva420p -auto-alt-ref 0 -b:v 1M -f webm " +
                       o);
        break;
    case Fixture::AlphaQtrleMov:
        ok = runFfmpeg(alphaBandsSource() + "-c:v qtrle -pix_fmt argb -f mov " + o);
        break;
    case Fixture::AlphaProResMov:
        ok = runFfmpeg(alphaBandsSource() + "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le -f mov " +
                       o);
        break;
    // Deep samples:
    case Fixture::Ffv1TenBit:
        // A 10-bit gradient in each plane. The +N in luma makes each of the four frames differ.
        ok = runFfmpeg("-f lavfi -i \"color=c=black:s=64x48:r=25,format=yuv420p10le,"
                       "geq=lum='64+X*13+Y*2+N':cb='512+X*5-Y*3':cr='480-X*3+Y*7'\" -frames:v 4 "
                       "-c:v ffv1 -f matroska " +
                       o);
        break;
    case Fixture::HlgHevc:
    case Fixture::PqHevc:
        ok = runFfmpeg(
            std::string("-f lavfi -i testsrc2=s=64x48:r=25 -frames:v 4 -pix_fmt yuv420p10le "
                        "-c:v libx265 -preset ultrafast -x265-params log-level=error:colorprim=bt2020:"
                        "colormatrix=bt2020nc:transfer=") +
            (kind == Fixture::HlgHevc ? "arib-std-b67" : "smpte2084") + " -f matroska " + o);
        break;
    case Fixture::Prores4444Alpha:
        // Alpha X*16+Y gives every pixel of a row its own alpha level.
        ok = runFfmpeg("-f lavfi -i \"color=c=black:s=64x48:r=25,format=yuva444p10le,"
                       "geq=lum='64+X*13+Y*2':cb='512+X*5-Y*3':cr='480-X*3+Y*7':a='X*16+Y'\" -frames:v 2 "
                       "-c:v prores_ks -profile:v 4444 -alpha_bits 16 -f mov " +
                       o);
        break;
    case Fixture::AudioOnly:
        // The only fixture with no video stream: one second of 16-bit PCM tone.
        ok = runFfmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:a pcm_s16le -f wav " +
                       o);
        break;
    case Fixture::Bars709Tagged:
    case Fixture::Bars709Untagged:
    case Fixture::Bars601Untagged:
    case Fixture::BarsFullRange:
    case Fixture::Bars709Tagged480:
    case Fixture::Bars601Tagged720:
    case Fixture::BarsFullRangeVp9: {
        const FixtureInfo& info = fixtureInfo(kind);
        const fs::path raw = out.string() + ".rgb";
        // A single picture of raw RGB bars, converted per variant.
        writeBarsRgb(raw, info.width, info.height);
        std::ostringstream args;
        args << "-f rawvideo -pix_fmt rgb24 -s " << info.width << 'x' << info.height << " -i "
             << shellQuote(raw) << ' ';
        // Variants differ only in matrix (BT.709 or BT.601), range (tv or pc) and whether the
        // stream is tagged. The tagged 480 and 720 variants put the BT.709 matrix on a 640x480
        // picture and the BT.601 matrix on a 1280x720 one.
        if (kind == Fixture::Bars709Tagged)
            args << "-vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p -c:v libx264 -qp 0 "
                    "-colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv -f mp4 ";
        else if (kind == Fixture::Bars709Untagged)
            args << "-vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p -c:v libx264 -qp 0 -f "
                    "mp4 ";
        else if (kind == Fixture::Bars601Untagged)
            args << "-vf scale=out_color_matrix=bt601:out_range=tv,format=yuv420p -c:v libx264 -qp 0 -f "
                    "mp4 ";
        else if (kind == Fixture::Bars709Tagged480)
            args << "-vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p -c:v libx264 -qp 0 "
                    "-colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv -f mp4 ";
        else if (kind == Fixture::Bars601Tagged720)
            args << "-vf scale=out_color_matrix=bt601:out_range=tv,format=yuv420p -c:v libx264 -qp 0 "
                    "-colorspace smpte170m -color_primaries smpte170m -color_trc smpte170m -color_range "
                    "tv "
                    "-f mp4 ";
        else if (kind == Fixture::BarsFullRangeVp9)
            args << "-vf scale=out_color_matrix=bt601:out_range=pc,format=yuv420p -c:v libvpx-vp9 "
                    "-lossless 1 "
                    "-colorspace smpte170m -color_range pc -f webm ";
        else
            args << "-vf scale=out_color_matrix=bt601:out_range=pc,format=yuvj420p -c:v mjpeg -q:v 1 -f "
                    "avi ";
        ok = runFfmpeg(args.str() + o);
        fs::remove(raw);
        break;
    }
    }
    // One error for every kind: make does not say which step failed.
    if (!ok)
        throw std::runtime_error(std::string("the ffmpeg tool could not make the fixture ") +
                                 fixtureInfo(kind).name);
}

} // namespace

// SetPictureOptions is called before Open, and frames are read until GetFrameBits returns an empty
// one. Each frame is copied into the result in decode order.
std::vector<FrameBits> readAllFrames(const std::filesystem::path& video, const PictureOptions& options) {
    VideoFile file;
    file.SetPictureOptions(options);
    file.Open(video.string());
    std::vector<FrameBits> frames;
    for (FrameBits bits = file.GetFrameBits(); !bits.empty(); bits = file.GetFrameBits())
        frames.push_back(bits);
    return frames;
}

bool runFfmpeg(const std::string& arguments) {
    const std::string command = std::string("ffmpeg ") + Quiet + arguments;
    // std::system returns 0 only when the shell command exited with status 0. Any failure,
    // including a missing tool, gives false.
    return std::system(command.c_str()) == 0;
}

const FixtureInfo& fixtureInfo(Fixture kind) {
    // Linear search of Infos. It throws std::invalid_argument for a kind with no entry.
    for (const auto& info : Infos)
        if (info.kind == kind)
            return info;
    throw std::invalid_argument("unknown fixture");
}

fs::path fixtureVideo(Fixture kind) {
    // Serialises fixture creation within one process, so two threads never make the same file at
    // once.
    static std::mutex lock;
    const std::lock_guard guard(lock);
    const fs::path dir = STROVANE_FIXTURE_DIR;
    fs::create_directories(dir);
    const fs::path path = dir / fixtureInfo(kind).name;
    // An existing file is returned without checking its contents, so a changed recipe only takes
    // effect once the old file is deleted.
    if (fs::exists(path))
        return path;
    // Another test process may be making the same file: each makes its own
    // and the renames replace one complete file with another.
    const fs::path temporary =
        dir / (std::string(".") + fixtureInfo(kind).name + "." + std::to_string(::getpid()));
    // The process id in the hidden temporary name keeps two processes from writing the same path.
    make(kind, temporary);
    // Rename within one directory replaces the target in one step, so readers only ever see a
    // whole file.
    fs::rename(temporary, path);
    return path;
}

std::vector<Fixture> numberedFixtures() {
    std::vector<Fixture> out;
    // Keeps table order, which decides the order of parametrised tests.
    for (const auto& info : Infos)
        if (info.numbered)
            out.push_back(info.kind);
    return out;
}

namespace {

// Reads the eight bars across the picture (or down it, for a picture turned
// a quarter clockwise, where the left bar has become the top one).
int readBars(const FrameView& frame, bool down) {
    // Samples the middle of each bit's band, across the middle half of the picture. Only the first
    // byte of each RGB24 pixel is read. Returns -1 when any band is mid-grey.
    const int along = down ? frame.height() : frame.width();
    const int across = down ? frame.width() : frame.height();
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // The centre of band bit out of 16 halves. For a width of 64, bit 3 is sampled at 7 * 64 /
        // 16 = 28.
        const int at = (2 * bit + 1) * along / 16;
        int sum = 0;
        // From a quarter to three quarters across. For a height of 48 that is rows 12 to 35, so 24
        // samples.
        for (int i = across / 4; i < across * 3 / 4; ++i)
            sum += down ? frame.row(at)[3 * i] : frame.row(i)[3 * at];
        const int mean = sum / (across * 3 / 4 - across / 4);
        // Bars are drawn at 16 or 235, so a mean between 100 and 150 means no bar was found. A
        // mean of 150 or more counts as a set bit.
        if (mean > 100 && mean < 150)
            return -1; // neither black nor white: no bar here
        if (mean >= 150)
            number |= 1 << bit;
    }
    return number;
}

} // namespace

int shownFrameNumber(const FrameView& frame) {
    if (frame.empty())
        return -1;
    // Frame numbers start at 1: a reading of 0 is the wrong direction.
    const int across = readBars(frame, false);
    // Upright reading first. A result of 0 or -1 falls back to reading down the picture, for the
    // quarter-turned fixtures.
    return across > 0 ? across : readBars(frame, true);
}

Rgb chartColour(int bar) {
    return ChartColours[bar];
}
int chartStrip(int frame) {
    // Frame 1 gives 45 and frame 8 gives 220. It stays within a byte through frame 9 (245), and
    // the chart fixtures use 8 frames.
    return 20 + 25 * frame;
}

Rgb barColour(int bar) {
    return Bars[bar];
}
Rgb alphaBandColour(int band) {
    return AlphaBandColours[band];
}
int alphaBandAlpha(int band) {
    return AlphaBandAlphas[band];
}
int barCentre(int bar, int width) {
    // Middle column of bar bar when width is split into BarCount equal bars, rounded down.
    return (2 * bar + 1) * width / (2 * BarCount);
}

std::vector<std::vector<std::uint8_t>> referenceFrames(const fs::path& video, int width, int height) {
    // One decoder thread and passthrough timing, so the tool neither duplicates nor drops
    // pictures. The output is raw RGB24 on standard output, read back through the pipe.
    const std::string command = std::string("ffmpeg ") + Quiet + "-threads 1 -i " + shellQuote(video) +
                                " -vsync passthrough -f rawvideo -pix_fmt rgb24 -";
    return rawRgbPictures(command, width, height);
}

std::vector<std::vector<std::uint8_t>> rawRgbPictures(const std::string& command, int width, int height,
                                                      int bytesPerPixel) {
    std::vector<std::vector<std::uint8_t>> pictures;
    // The command runs through the shell, and its standard output is read as raw pictures.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return pictures;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                             static_cast<std::size_t>(bytesPerPixel);
    for (;;) {
        std::vector<std::uint8_t> picture(size);
        // Reads whole pictures until a short read. A partial picture at the end is dropped.
        if (std::fread(picture.data(), 1, size, pipe) != size)
            break;
        pictures.push_back(std::move(picture));
    }
    // A command that exits with a nonzero status gives no pictures at all, just like one that
    // could not start.
    if (::pclose(pipe) != 0)
        pictures.clear();
    return pictures;
}

bool samePixels(const FrameBits& a, const FrameBits& b) {
    const FrameView va = a.view(), vb = b.view();
    // Any empty frame, even when both are empty, counts as different.
    if (a.empty() || b.empty() || va.width() != vb.width() || va.height() != vb.height())
        return false;
    // Only width * 3 bytes of each row are compared, so any padding after a row's pixels is
    // ignored.
    const auto rowBytes = static_cast<std::size_t>(va.width()) * 3;
    for (int y = 0; y < va.height(); ++y)
        if (std::memcmp(va.row(y), vb.row(y), rowBytes) != 0)
            return false;
    return true;
}

} // namespace strovane::test

namespace strovane::test {

std::string fixtureTestName(const ::testing::TestParamInfo<Fixture>& param) {
    // Test parameter names may only hold letters, digits and underscores, so each hyphen of the
    // fixture name becomes an underscore.
    std::string name = fixtureInfo(param.param).name;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

} // namespace strovane::test
