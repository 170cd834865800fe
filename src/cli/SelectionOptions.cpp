/*
 * Reads extract's options into a frame selection, picture and encoding options, a background
 * colour and a name pattern. Each refusal is a UsageError that names the option and quotes the bad
 * value. Points, whole numbers and decimals are parsed by shared helpers. This file adds the
 * bounds and the checks between options: a --to before a --from of the same kind, --scenes with
 * --skip-duplicates, 16-bit output for an 8-bit format, and subsampling for a format other than
 * JPEG. emptyRangeReason is called apart, with the opened video, to say why a range turned out
 * empty.
 */
#include "cli/SelectionOptions.h"

#include "media/pipeline/ChangeFilter.h"
#include "media/pipeline/FramePointText.h"

#include <limits>
#include <string_view>
#include <vector>

namespace strovane::cli {
namespace {

constexpr long long MaxFrame = std::numeric_limits<int>::max();

FramePoint framePoint(const Arguments& args, const std::string& name) {
    // Callers reach here only after args.has(name).
    const std::string text = *args.value(name);
    if (const auto point = parseFramePoint(text))
        return *point;
    throw UsageError("--" + name +
                     " wants a frame number from 1, or a time such as 1500ms, 2.5s or 1:02.5, not \"" + text +
                     "\"");
}

// "25", "0.5", "29.97" or "30000/1001" pictures per second.
std::pair<long long, long long> rate(const std::string& text) {
    // A lambda, so both failure paths throw the same message quoting the text.
    const auto bad = [&] {
        return UsageError("--fps wants a rate above 0 and at most 1000 pictures a second, such as 2, 0.5 or "
                          "30000/1001, not \"" +
                          text + "\"");
    };
    // Each side of a fraction is at most a million. 30000/1001 fits, and 1000 * den below stays
    // far inside a long long.
    constexpr long long Limit = 1'000'000;
    std::optional<std::pair<long long, long long>> r;
    if (const auto slash = text.find('/'); slash != std::string::npos) {
        const auto num = parseWholeNumber(std::string_view(text).substr(0, slash), Limit);
        const auto den = parseWholeNumber(std::string_view(text).substr(slash + 1), Limit);
        if (num && den && *den > 0)
            r = std::pair{*num, *den};
    } else {
        // A decimal also comes back as a numerator and a denominator, so both forms are checked
        // alike below.
        r = parseDecimal(text, 6, 1000);
    }
    // The rate must be above 0 and at most 1000 a second, checked on the fraction without
    // division. 30000/1001 passes, as 30000 <= 1001000; 2001/2 fails, as 2001 > 2000.
    if (!r || r->first <= 0 || r->first > 1000 * r->second)
        throw bad();
    return *r;
}

// --scenes [T]: a score from 0 to 100, two decimals at most.
std::optional<double> sceneThreshold(const Arguments& args) {
    const auto text = args.value("scenes");
    if (!text)
        return std::nullopt;
    // The option given without a value takes the default threshold. Absent, there is no threshold
    // at all.
    if (text->empty())
        return ChangeFilter::DefaultSceneThreshold;
    const auto t = parseDecimal(*text, 2, 100);
    // The 100 bound is checked on the fraction, so 100 passes and 100.01 is refused.
    if (!t || t->first > 100 * t->second)
        throw UsageError("--scenes wants a scene change score from 0 to 100 (default " +
                         std::to_string(static_cast<int>(ChangeFilter::DefaultSceneThreshold)) +
                         "), such as 8 or 12.5, not \"" + *text + "\"");
    return static_cast<double>(t->first) / static_cast<double>(t->second);
}

// --skip-duplicates [T]: levels of 255.
std::optional<int> duplicateThreshold(const Arguments& args) {
    const auto text = args.value("skip-duplicates");
    if (!text)
        return std::nullopt;
    // As with --scenes: no value means the default, absent means no filter.
    if (text->empty())
        return ChangeFilter::DefaultDuplicateThreshold;
    // Bounded by 255, so the cast to int below keeps the value.
    const auto t = parseWholeNumber(*text, 255);
    if (!t)
        throw UsageError("--skip-duplicates wants a difference in levels from 0 to 255 (default " +
                         std::to_string(ChangeFilter::DefaultDuplicateThreshold) + "), not \"" + *text +
                         "\"");
    return static_cast<int>(*t);
}

// "png or tif": the formats whose pictures hold 16 bits a sample.
std::string deepFormatNames() {
    std::vector<std::string_view> names;
    for (const ImageFormat& format : imageFormats())
        if (format.encoder().writesDeepSamples())
            names.push_back(format.name);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text.append(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ").append(names[i]);
    return text;
}

// The option's value as the selection holds it.
std::string pointText(const FramePoint& point) {
    // A time gets an ms suffix, so a time of 1500 reads 1500ms and frame 51 reads 51, however the
    // option was spelt.
    return std::to_string(point.value) + (point.kind == FramePoint::Kind::Time ? "ms" : "");
}

} // namespace

std::string emptyRangeReason(const FrameSelection& select, VideoFile& video) {
    // With neither end given, the range is the whole video and there is nothing to explain.
    if (!select.from && !select.to)
        return {};
    const FrameSpan span = framesInRange(video, select);
    if (!span.empty())
        return {};
    const int listed = video.ListedFrameCount();
    const std::string to = select.to ? "--to " + pointText(*select.to) : std::string();
    // The range either starts past the last listed frame, or has no --from and its --to selects
    // nothing. Either way the video's listed frame count and duration tell why.
    if (!select.from || span.first > listed)
        return (select.from ? "--from " + pointText(*select.from) : to) +
               " selects no frame: the video has " + std::to_string(listed) +
               (listed == 1 ? " frame, " : " frames, ") + std::to_string(video.ListedDuration()) + " ms";
    // Only a range of a frame number and a time can end before it starts
    // once the video is known: the time's frame tells.
    const std::string from = "--from " + pointText(*select.from);
    // When --from is the time, span.first is its frame. Otherwise --to is the time, and
    // ListedFrameAt gives its frame.
    if (select.from->kind == FramePoint::Kind::Time)
        return to + " comes before " + from + ", which is frame " + std::to_string(span.first);
    return to + ", which is frame " + std::to_string(video.ListedFrameAt(select.to->value)) +
           ", comes before " + from;
}

FrameSelection selectionOptions(const Arguments& args) {
    FrameSelection s;
    if (args.has("from"))
        s.from = framePoint(args, "from");
    if (args.has("to"))
        s.to = framePoint(args, "to");
    // Only points of the same kind can be compared before the video is opened. A frame against a
    // time is left to emptyRangeReason.
    if (s.from && s.to && s.from->kind == s.to->kind && s.to->value < s.from->value)
        throw UsageError("--to " + *args.value("to") + " comes before --from " + *args.value("from"));
    // --every defaults to 1, so every frame is taken.
    s.every = args.number("every", 1, MaxFrame).value_or(1);
    if (args.has("fps"))
        std::tie(s.rateNum, s.rateDen) = rate(*args.value("fps"));
    s.keyframesOnly = args.has("keyframes");
    s.sceneThreshold = sceneThreshold(args);
    s.duplicateThreshold = duplicateThreshold(args);
    // Scene starts differ from the frame before by definition; what is
    // left to judge would be a second, competing score per picture.
    if (s.sceneThreshold && s.duplicateThreshold)
        throw UsageError("--scenes and --skip-duplicates cannot go together: --scenes writes only the frames "
                         "where the picture changes already");
    return s;
}

PictureOptions pictureOptions(const Arguments& args, const ImageFormat& format) {
    PictureOptions options;
    options.squarePixels = args.has("square-pixels");
    options.deinterlace = args.has("deinterlace");
    const auto depth = args.value("depth");
    if (depth && *depth != "8" && *depth != "16")
        throw UsageError("--depth wants 8 or 16 bits a sample, not \"" + *depth + "\"");
    const auto hdr = args.value("hdr");
    if (hdr && *hdr != "tonemap" && *hdr != "keep")
        throw UsageError("--hdr wants tonemap or keep, not \"" + *hdr + "\"");
    // hdr is an optional, and compared with "keep" it is unequal when absent. So tone mapping is
    // the default.
    options.toneMapHdr = hdr != "keep";
    // PQ and HLG need more than 8 bits a sample to keep without banding.
    if (!options.toneMapHdr && depth == "8")
        throw UsageError("--hdr keep writes 16 bits a sample, so it cannot go with --depth 8");
    // Either --depth 16 or --hdr keep makes the pictures deep. With neither, they are 8-bit.
    options.deep = depth == "16" || !options.toneMapHdr;
    if (options.deep && !format.encoder().writesDeepSamples())
        throw UsageError((depth == "16" ? "--depth 16" : "--hdr keep") + std::string(" needs --format ") +
                         deepFormatNames() + ": " + std::string(format.name) +
                         " pictures hold 8 bits a sample");
    return options;
}

EncodeSettings encodeOptions(const Arguments& args, const ImageFormat& format) {
    EncodeSettings settings;
    const auto sampling = args.value("jpeg-subsampling");
    // Without the option there is no format check, and any format keeps the default settings.
    if (!sampling)
        return settings;
    if (*sampling != "444" && *sampling != "420")
        throw UsageError("--jpeg-subsampling wants 444 or 420, not \"" + *sampling + "\"");
    // Compared by encoder rather than by name, so the jpg alias passes as well as jpeg.
    if (format.encoder != findImageFormat("jpeg")->encoder)
        throw UsageError("--jpeg-subsampling needs --format jpeg: " + std::string(format.name) +
                         " pictures keep every pixel's colour");
    settings.jpegChroma = *sampling == "420" ? ChromaSampling::Half : ChromaSampling::Full;
    return settings;
}

Colour backgroundOption(const Arguments& args) {
    const auto text = args.value("background");
    if (!text)
        return DefaultBackground;
    if (const auto colour = parseColour(*text))
        return *colour;
    throw UsageError("--background wants a colour as #rrggbb, rrggbb, white, black or grey, not \"" + *text +
                     "\"");
}

naming::NamePattern nameOption(const Arguments& args) {
    const auto text = args.value("name");
    if (!text)
        return naming::defaultNamePattern();
    std::string why;
    // parseNamePattern fills why when it refuses the text, and the message quotes the text and
    // then gives that reason.
    const auto pattern = naming::parseNamePattern(*text, &why);
    if (!pattern)
        throw UsageError("--name \"" + *text + "\": " + why);
    return *pattern;
}

} // namespace strovane::cli
