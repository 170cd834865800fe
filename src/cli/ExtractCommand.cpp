#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/InputGuard.h"
#include "cli/OutputFormat.h"
#include "cli/ProgressBar.h"
#include "cli/StopSignals.h"
#include "export/rules/FrameNaming.h"
#include "media/MediaError.h"
#include "media/image/AtomicFile.h"
#include "media/pipeline/ExtractFrames.h"
#include "media/video/VideoFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace strovane::cli {

int runExtract(const std::vector<std::string>& words) {
    const Arguments args = parseArguments(words, {{"format", true},
                                                  {"out", true},
                                                  {"every", true},
                                                  {"overwrite", false},
                                                  {"sync", false},
                                                  {"quiet", false}});
    if (args.help) {
        std::cout << commandUsage("extract");
        return ExitOk;
    }
    const ImageFormat& format = outputFormat(args.value("format"));
    const long long every = args.number("every", 1, std::numeric_limits<int>::max()).value_or(1);
    const std::string outDir = args.value("out").value_or(".");
    const bool quiet = args.has("quiet");

    std::error_code ec;
    if (!fs::is_directory(outDir, ec)) {
        report(outDir + ": no such folder");
        return ExitFailure;
    }

    // The video is opened and its first frame decoded before anything is
    // created, so a file that is no video leaves nothing behind.
    VideoFile video;
    video.Open(args.video);
    if (!video.HasVideo())
        throw MediaError(args.video, "has no video track");
    FrameBits bits = video.GetFrameBits();
    if (bits.empty())
        throw MediaError(args.video, "no frame of the video can be decoded");

    const std::string subfolder = naming::outputSubfolder(outDir, args.video);
    const bool existed = fs::exists(subfolder, ec);
    if (existed && !args.has("overwrite")) {
        report(subfolder + ": exists already; add --overwrite to write into it");
        return ExitFailure;
    }
    // The writers start before the folder is made: a run that cannot start
    // them (a process limit) leaves nothing that would refuse the next run.
    std::optional<FrameWriterPool> pool;
    try {
        pool.emplace();
    } catch (const std::system_error& e) {
        report(subfolder + ": " + e.what());
        return ExitFailure;
    }
    const bool created = fs::create_directory(subfolder, ec);
    if (ec) {
        report(subfolder + ": cannot create the folder: " + ec.message());
        return ExitFailure;
    }
    if (existed)
        removeLeftoverTemporaries(subfolder);
    // A run that wrote nothing into a folder of its own leaves no folder.
    const auto removeIfEmpty = [&] {
        if (created)
            fs::remove(subfolder, ec); // only an empty folder goes
    };

    const int total = video.FrameCount();
    const auto wanted = [every](int frames) { return (static_cast<long long>(frames) + every - 1) / every; };
    ProgressBar progress(total, !quiet);
    // Frame 1 was read above to prove the file; the run starts over from it.
    bits = FrameBits();
    video.Seek(0);
    ExtractOptions options;
    options.format = &format;
    const InputGuard input(args.video);
    options.fileFor = [&](int k) {
        if ((k - 1) % every != 0)
            return std::string();
        std::string file = naming::frameFileName(outDir, args.video, k, format.extension);
        input.check(file);
        return file;
    };
    options.progress = [&](int read) { progress.update(read); };
    options.cancelled = &stopRequested();
    ExtractResult run;
    try {
        run = extractFrames(video, options, *pool);
    } catch (...) {
        removeIfEmpty();
        throw;
    }
    const int written = run.written;
    if (run.writeError) {
        progress.finish();
        removeIfEmpty();
        report(run.writeError->what());
        std::cerr << "strovane-cli: wrote " << written << " of " << wanted(total) << " frames to "
                  << subfolder << '\n';
        return ExitFailure;
    }
    progress.finish();
    if (run.cancelled) {
        removeIfEmpty();
        report(subfolder + ": stopped by " + strsignal(stopSignal()) + " after " + std::to_string(written) +
               (written == 1 ? " picture" : " pictures") + ", each one complete");
        return 128 + stopSignal();
    }
    if (run.readError) {
        report(std::string(run.readError->what()) + " (after frame " + std::to_string(video.CurrentFrame()) +
               ")");
        return ExitFailure;
    }
    // Frames that really failed: packets the decoder refused, or frames the
    // count pass or the container's index listed that never came (a file cut
    // short while we read it, chunks damaged past reading). Packets that
    // never make a picture (empty AVI chunks, samples an edit list trims)
    // are listed by neither, so they are no loss.
    const int promised = std::max(total, video.DeclaredFrameCount());
    const int lost = std::max(video.DecodeErrors(), promised - run.framesRead);
    const std::string damage = video.ReadError();
    if (args.has("sync"))
        syncFileSystemOf(subfolder);
    if (!quiet)
        std::cout << "wrote " << written << " of " << wanted(video.FrameCount()) << " frames to " << subfolder
                  << '\n';
    if (lost > 0 || !damage.empty()) {
        report(args.video + ": " + std::to_string(lost) + " of " +
               std::to_string(std::max(promised, run.framesRead)) + " frames could not be decoded" +
               (damage.empty() ? "" : " (" + damage + ")"));
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace strovane::cli
