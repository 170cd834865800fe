// strovane-cli sheet: a contact sheet of a video, its frames in a grid.

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/OutputFormat.h"
#include "cli/SelectionOptions.h"
#include "media/MediaError.h"
#include "media/pipeline/ExtractFrames.h"
#include "media/pipeline/FramePointText.h"
#include "media/sheet/ContactSheet.h"
#include "media/video/VideoFile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace strovane::cli {
namespace {

SheetLayout layoutOptions(const Arguments& args) {
    SheetLayout layout;
    if (const auto grid = args.value("grid")) {
        const auto x = grid->find('x');
        const auto columns = x == std::string::npos ? std::nullopt : parseWholeNumber(grid->substr(0, x), 50);
        const auto rows = x == std::string::npos ? std::nullopt : parseWholeNumber(grid->substr(x + 1), 50);
        if (!columns || !rows || *columns < 1 || *rows < 1)
            throw UsageError("--grid wants columns x rows, each 1 to 50, such as 4x4, not \"" + *grid + "\"");
        layout.columns = static_cast<int>(*columns);
        layout.rows = static_cast<int>(*rows);
    }
    layout.width = static_cast<int>(args.number("width", 200, 16384).value_or(layout.width));
    return layout;
}

// The picture format: --format, else the name's extension ("sheet.jpg").
const ImageFormat& sheetFormat(const Arguments& args, const std::string& out) {
    if (args.has("format"))
        return outputFormat(args.value("format"));
    const std::string extension = std::filesystem::path(out).extension().string();
    if (const ImageFormat* format = extension.size() > 1 ? findImageFormat(extension.substr(1)) : nullptr)
        return *format;
    throw UsageError("--out " + out +
                     ": name a picture format by its extension (sheet.png, sheet.jpg, ...) or give --format");
}

bool selects(const Arguments& args) {
    return args.has("every") || args.has("fps") || args.has("from") || args.has("to") ||
           args.has("keyframes") || args.has("scenes");
}

SheetTile tileOf(FrameBits picture, const VideoFile& video) {
    return {std::move(picture), video.CurrentFrame(), video.CurrentTime()};
}

// Without a selection: a frame from the middle of each of as many equal
// parts of the video as the grid has tiles (every frame when it has fewer),
// each reached by an exact seek; with --fast, the keyframe at or before.
std::vector<SheetTile> evenlySpaced(VideoFile& video, int tiles, bool fast) {
    const int count = video.FrameCount();
    std::vector<SheetTile> chosen;
    int last = 0;
    for (int i = 0; i < tiles; ++i) {
        int k = static_cast<int>((2LL * i + 1) * count / (2LL * tiles)) + 1;
        if (fast)
            k = video.KeyframeAtOrBefore(k);
        if (k <= last)
            continue;
        video.SeekFrame(k);
        FrameBits picture = video.GetFrameBits();
        if (picture.empty() || video.CurrentFrame() <= last)
            continue; // a frame that cannot be decoded leaves its place to the next
        last = video.CurrentFrame();
        chosen.push_back(tileOf(std::move(picture), video));
    }
    return chosen;
}

// With a selection: the frames it takes, as extract would write them, and
// of more than the grid holds as many evenly spread. Only twice the grid's
// tiles are held at a time: past that, every other one is let go and only
// every other frame taken from then on.
std::vector<SheetTile> selected(VideoFile& video, const FrameSelection& selection, int tiles) {
    std::vector<SheetTile> held;
    long long stride = 1;
    long long seen = 0;
    ExtractOptions options;
    options.select = selection;
    options.keep = [&](SelectedFrame frame) {
        if (seen++ % stride != 0)
            return true;
        held.push_back({std::move(frame.picture), frame.number, frame.timeMs});
        if (held.size() >= 2 * static_cast<std::size_t>(tiles)) {
            std::vector<SheetTile> kept;
            for (std::size_t i = 0; i < held.size(); i += 2)
                kept.push_back(std::move(held[i]));
            held = std::move(kept);
            stride *= 2;
        }
        return true;
    };
    video.Seek(0);
    const ExtractResult result = extractFrames(video, options);
    if (result.readError && held.empty())
        throw *result.readError;
    if (static_cast<int>(held.size()) <= tiles)
        return held;
    std::vector<SheetTile> spread;
    for (int i = 0; i < tiles; ++i)
        spread.push_back(
            std::move(held[static_cast<std::size_t>(i) * held.size() / static_cast<std::size_t>(tiles)]));
    return spread;
}

std::string rateText(double fps) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", fps);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s + " fps";
}

std::vector<std::string> headerOf(VideoFile& video, const std::string& path) {
    const std::string dot = " \u00b7 ";
    return {std::filesystem::path(path).filename().string(),
            sheetTime(video.VideoDuration()) + dot + std::to_string(video.FrameWidth()) + "x" +
                std::to_string(video.FrameHeight()) + dot + video.VideoCodecName() + dot +
                rateText(video.FrameRate()) + dot + std::to_string(video.FrameCount()) + " frames"};
}

} // namespace

int runSheet(const std::vector<std::string>& words) {
    const Arguments args = parseArguments(words, {{"grid", true},
                                                  {"width", true},
                                                  {"out", true},
                                                  {"format", true},
                                                  {"fast", false},
                                                  {"from", true},
                                                  {"to", true},
                                                  {"every", true},
                                                  {"fps", true},
                                                  {"keyframes", false},
                                                  optionalValue("scenes"),
                                                  {"deinterlace", false}});
    if (args.help) {
        std::cout << commandUsage("sheet");
        return ExitOk;
    }
    const auto out = args.value("out");
    if (!out || out->empty())
        throw UsageError("--out FILE is needed");
    const ImageFormat& format = sheetFormat(args, *out);
    const SheetLayout layout = layoutOptions(args);
    const FrameSelection selection = selectionOptions(args);
    if (args.has("fast") && selects(args))
        throw UsageError("--fast takes keyframes at even places; it cannot go with a selection");

    VideoFile video;
    PictureOptions pictures;
    pictures.squarePixels = true; // tiles in the shape the video is shown in
    pictures.deinterlace = args.has("deinterlace");
    pictures.keepAlpha = false; // over white, as the sheet is
    video.SetPictureOptions(pictures);
    video.Open(args.video);
    if (!video.HasVideo())
        throw MediaError(args.video, "has no video track");
    if (const std::string why = emptyRangeReason(selection, video); !why.empty())
        throw MediaError(args.video, why);
    const int tiles = layout.columns * layout.rows;
    const std::vector<SheetTile> chosen =
        selects(args) ? selected(video, selection, tiles) : evenlySpaced(video, tiles, args.has("fast"));
    if (chosen.empty())
        throw MediaError(args.video, "no frame could be decoded");
    const FrameBits sheet = drawContactSheet(chosen, layout, headerOf(video, args.video));
    writeOutPicture(sheet, format, *out, args.video);
    return ExitOk;
}

} // namespace strovane::cli
