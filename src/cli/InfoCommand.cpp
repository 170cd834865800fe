/*
 * Prints a video's properties for the info command, as "name: value" lines or, with --json, as one
 * JSON object. Arguments are parsed first, and help returns before the video is opened. The
 * properties go into an ordered list of names and variant values. Two dynamic-range entries are
 * slipped in after the codec name when the range is not empty. One helper turns each value into
 * text for both outputs, and only strings differ between them.
 */
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/JsonText.h"
#include "media/video/VideoFile.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string_view>
#include <variant>
#include <vector>

namespace strovane::cli {
namespace {

using Value = std::variant<bool, int, std::int64_t, double, std::string>;

// Booleans and numbers print the same in both forms, since they are already JSON literals. Strings
// alone differ: quoted and escaped for JSON, bare otherwise.
std::string text(const Value& v, bool json) {
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    if (const auto* i = std::get_if<int>(&v))
        return std::to_string(*i);
    if (const auto* ms = std::get_if<std::int64_t>(&v))
        return std::to_string(*ms);
    if (const auto* d = std::get_if<double>(&v)) {
        std::ostringstream s;
        // Ten significant digits keep a rate such as 29.97002997 whole, where the stream's default
        // of six would print 29.97.
        s.precision(10);
        s << *d;
        return s.str();
    }
    const auto& s = std::get<std::string>(v);
    return json ? jsonString(s) : s;
}

} // namespace

int runInfo(const std::vector<std::string>& words) {
    const Arguments args = parseArguments(words, {{"json", false}});
    if (args.help) {
        std::cout << commandUsage("info");
        return ExitOk;
    }
    VideoFile video;
    // Every property is wanted at once, the count among them.
    video.SetCountFirst(true);
    video.Open(args.video);
    // The component's own names, in the information dialog's order.
    std::vector<std::pair<const char*, Value>> properties = {
        {"HasVideo", video.HasVideo()},
        {"HasAudio", video.HasAudio()},
        {"FrameWidth", video.FrameWidth()},
        {"FrameHeight", video.FrameHeight()},
        {"FrameCount", video.FrameCount()},
        {"FrameRate", video.FrameRate()},
        {"VideoDuration", video.VideoDuration()},
        {"VideoBitrate", video.VideoBitrate()},
        {"VideoCodecName", video.VideoCodecName()},
        {"AudioCodecName", video.AudioCodecName()},
        {"AudioDuration", video.AudioDuration()},
        {"AudioBitrate", video.AudioBitrate()},
        {"AudioFrequency", video.AudioFrequency()},
        {"AudioChannels", video.AudioChannels()},
        {"AudioSamplesCount", video.AudioSamplesCount()},
        {"AudioFormatTag", video.AudioFormatTag()},
    };
    // HDR streams say so, with their primaries, after the codec; SDR ones
    // list what they always did.
    if (const std::string range = video.VideoDynamicRange(); !range.empty()) {
        // Found by name, not by index, so the insert stays right if the list above is reordered.
        // The name is in the list, so codec is not end().
        const auto codec = std::find_if(properties.begin(), properties.end(), [](const auto& p) {
            return std::string_view(p.first) == "VideoCodecName";
        });
        // Inserting at codec + 1 puts both entries straight after VideoCodecName and ahead of
        // AudioCodecName.
        properties.insert(codec + 1,
                          {{"VideoDynamicRange", range}, {"VideoPrimaries", video.VideoPrimaries()}});
    }
    const bool json = args.has("json");
    if (json) {
        std::cout << "{";
        bool first = true;
        for (const auto& [name, value] : properties) {
            // The separator goes before each entry, so no comma trails the last one. Names are
            // escaped like any other string.
            std::cout << (first ? "\n  " : ",\n  ") << jsonString(name) << ": " << text(value, true);
            first = false;
        }
        std::cout << "\n}\n";
    } else {
        for (const auto& [name, value] : properties)
            std::cout << name << ": " << text(value, false) << '\n';
    }
    return ExitOk;
}

} // namespace strovane::cli
