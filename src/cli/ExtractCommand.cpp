#include "cli/Arguments.h"
#include "cli/BatchInput.h"
#include "cli/Commands.h"
#include "cli/ExtractVideo.h"
#include "cli/Manifest.h"
#include "cli/OutputFormat.h"
#include "cli/SelectionOptions.h"
#include "cli/StopSignals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace strovane::cli {
namespace {

// The manifest holds the rows of every picture written, however the run
// ends; a failure to write it fails the run.
bool writeManifest(const std::optional<Manifest>& manifest) {
    if (!manifest)
        return true;
    try {
        manifest->write();
        return true;
    } catch (const std::exception& e) {
        report(e.what());
        return false;
    }
}

// The line that ends a run of several videos: which failed, or how many
// were extracted.
void summarise(const std::vector<std::string>& videos, const std::vector<std::string>& failed, bool quiet) {
    if (videos.size() == 1)
        return;
    if (!failed.empty()) {
        std::string names;
        for (const std::string& video : failed)
            names += (names.empty() ? "" : ", ") + video;
        report(std::to_string(failed.size()) + " of " + std::to_string(videos.size()) +
               " videos failed: " + names);
    } else if (!quiet) {
        std::cout << "extracted " << videos.size() << (videos.size() == 1 ? " video" : " videos") << '\n';
    }
}

} // namespace

int runExtract(const std::vector<std::string>& words) {
    const Arguments args = parseArguments(words,
                                          {{"format", true},
                                           {"out", true},
                                           {"every", true},
                                           {"from", true},
                                           {"to", true},
                                           {"fps", true},
                                           {"keyframes", false},
                                           optionalValue("scenes"),
                                           optionalValue("skip-duplicates"),
                                           {"square-pixels", false},
                                           {"deinterlace", false},
                                           {"background", true},
                                           {"depth", true},
                                           {"hdr", true},
                                           {"jpeg-subsampling", true},
                                           {"name", true},
                                           {"manifest", true},
                                           {"list", true},
                                           {"shard", true},
                                           {"skip-existing", false},
                                           {"overwrite", false},
                                           {"sync", false},
                                           {"quiet", false}},
                                          Videos::Any);
    if (args.help) {
        std::cout << commandUsage("extract");
        return ExitOk;
    }
    ExtractSettings settings;
    settings.format = &outputFormat(args.value("format"));
    settings.outDir = args.value("out").value_or(".");
    settings.select = selectionOptions(args);
    settings.pictures = pictureOptions(args, *settings.format);
    settings.background = backgroundOption(args);
    settings.encoding = encodeOptions(args, *settings.format);
    settings.name = nameOption(args);
    settings.overwrite = args.has("overwrite");
    settings.skipExisting = args.has("skip-existing");
    settings.sync = args.has("sync");
    settings.quiet = args.has("quiet");
    std::optional<Manifest> manifest;
    if (const auto file = args.value("manifest"))
        settings.manifest = &manifest.emplace(*file);
    // Every input of every shard is kept from the manifest: a machine that
    // writes over another's video loses it for that machine.
    const std::vector<std::string> inputs = listedInputs(args);
    const std::optional<std::string> list = args.value("list");
    if (manifest)
        manifest->refuseInputs(inputs, list ? &*list : nullptr);
    const std::vector<std::string> videos = shardInputs(args, inputs);

    std::error_code ec;
    if (!fs::is_directory(settings.outDir, ec)) {
        report(settings.outDir + ": no such folder");
        return ExitFailure;
    }
    std::atomic<long long> written = 0;
    settings.written = &written;
    std::set<std::string> folders;
    std::vector<std::string> failed;
    // A signal that comes after the last video is done stops nothing: the
    // run ends as it would have.
    bool stopped = false;
    bool nothingSelected = false; // for some video: bad usage, told once the video was known
    for (const std::string& video : videos) {
        if (stopRequested()) {
            // A reader that went away is told of once, below.
            if (stopSignal() != SIGPIPE)
                report(video + ": not started, stopped by " + strsignal(stopSignal()));
            stopped = true;
            break;
        }
        const VideoOutcome outcome = extractVideo(video, settings, folders);
        if (outcome == VideoOutcome::Failed || outcome == VideoOutcome::NothingSelected)
            failed.push_back(video);
        nothingSelected = nothingSelected || outcome == VideoOutcome::NothingSelected;
        if (outcome == VideoOutcome::Stopped) {
            stopped = true;
            break;
        }
    }
    const bool manifestWritten = writeManifest(manifest);
    if (!stopped)
        summarise(videos, failed, settings.quiet);
    // Standard output whose reader went away, during the run or at its last
    // line, ends it as SIGPIPE would have, with what it wrote told.
    std::cout.flush();
    if (stopRequested() && stopSignal() == SIGPIPE) {
        const long long pictures = written;
        report("standard output was closed; " + std::to_string(pictures) +
               (pictures == 1 ? " picture was" : " pictures were") + " written, each one complete");
        return 128 + SIGPIPE;
    }
    if (stopped)
        return 128 + stopSignal();
    if (nothingSelected)
        return ExitUsage;
    return failed.empty() && manifestWritten ? ExitOk : ExitFailure;
}

} // namespace strovane::cli
