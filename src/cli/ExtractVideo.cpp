#include "cli/ExtractVideo.h"

#include "cli/Commands.h"
#include "cli/InputGuard.h"
#include "cli/ProgressBar.h"
#include "cli/SelectionOptions.h"
#include "cli/SourceMarker.h"
#include "cli/StopSignals.h"
#include "media/MediaError.h"
#include "media/image/AtomicFile.h"
#include "media/image/PictureCheck.h"
#include "media/video/VideoFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace strovane::cli {
namespace {

// The same folder however the paths spell it.
std::string folderKey(const std::string& folder) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(folder, ec);
    return ec ? fs::path(folder).lexically_normal().string() : canonical.string();
}

// Writes each picture through the format's operation and tells the manifest
// how long it came out. With skipExisting a whole picture already in place is
// kept (kept counts them); anything else under its name, such as the empty or
// cut file a power failure leaves, is written again (rewritten counts them).
FrameWriterPool::WriteFunction pictureWriter(const ExtractSettings& settings, std::atomic<int>& kept,
                                             std::atomic<int>& rewritten) {
    return [&settings, &kept, &rewritten](const FrameBits& bits, const std::string& path,
                                          const ImageFormat& format) {
        std::error_code ec;
        const bool present = settings.skipExisting && fs::exists(fs::symlink_status(path, ec));
        if (present && isWholePicture(path, format)) {
            ++kept;
        } else {
            (ImageFile(settings.background, settings.encoding).*format.save)(bits, path);
            if (present)
                ++rewritten;
            if (settings.written != nullptr)
                ++*settings.written;
        }
        if (settings.manifest != nullptr) {
            const std::uintmax_t bytes = fs::file_size(path, ec);
            settings.manifest->complete(path, ec ? 0 : bytes);
        }
    };
}

VideoOutcome extract(const std::string& path, const ExtractSettings& settings,
                     std::set<std::string>& folders) {
    // The video is opened and its first frame decoded before anything is
    // created, so a file that is no video leaves nothing behind.
    VideoFile video;
    // A file that keeps the open waiting (a hung network mount) gives way to Ctrl-C at once.
    video.SetStopFlag(&stopRequested());
    video.SetPictureOptions(settings.pictures);
    video.Open(path);
    if (!video.HasVideo())
        throw MediaError(path, "has no video track");
    FrameBits bits = video.GetFrameBits();
    if (bits.empty())
        throw MediaError(path, "no frame of the video can be decoded");
    // A range only the video shows to be empty (past its end, or a time and a
    // frame number the wrong way round) is bad usage: said before the folder
    // is made, so that nothing is left to refuse the next run.
    if (const std::string empty = emptyRangeReason(settings.select, video); !empty.empty()) {
        report(path + ": " + empty);
        return VideoOutcome::NothingSelected;
    }

    const std::string subfolder = naming::outputSubfolder(settings.outDir, path);
    if (!folders.insert(folderKey(subfolder)).second) {
        report(path + ": another video of this run writes to " + subfolder +
               " already; give it a name of its own");
        return VideoOutcome::Failed;
    }
    std::error_code ec;
    const bool existed = fs::exists(subfolder, ec);
    if (existed && !settings.overwrite && !settings.skipExisting) {
        report(subfolder +
               ": exists already; add --overwrite to write into it, or --skip-existing to complete it");
        return VideoOutcome::Failed;
    }
    // The writers start before the folder is made: a run that cannot start
    // them (a process limit) leaves nothing that would refuse the next run.
    std::atomic<int> kept = 0;
    std::atomic<int> rewritten = 0;
    std::optional<FrameWriterPool> pool;
    try {
        pool.emplace(pictureWriter(settings, kept, rewritten), 0, 0);
    } catch (const std::system_error& e) {
        report(subfolder + ": " + e.what());
        return VideoOutcome::Failed;
    }
    const bool created = fs::create_directory(subfolder, ec);
    if (ec) {
        report(subfolder + ": cannot create the folder: " + ec.message());
        return VideoOutcome::Failed;
    }
    // A run that wrote nothing into a folder of its own leaves no folder.
    const auto removeIfEmpty = [&] {
        if (created)
            removeUnusedFolder(subfolder);
    };
    // The folder says whose pictures it holds before the first one is
    // written: another run (a shard elsewhere) may have given it to another
    // video of the same name.
    std::optional<std::string> holder;
    try {
        holder = claimFolder(subfolder, path, settings.overwrite);
    } catch (...) {
        removeIfEmpty();
        throw;
    }
    if (holder) {
        if (*holder == fs::absolute(path, ec).lexically_normal().string())
            report(subfolder + ": holds the pictures of " + path +
                   " as it was before it changed (its size or modification time is not the same); add "
                   "--overwrite to write them again");
        else
            report(subfolder + ": holds the pictures of " + *holder + ", not of " + path +
                   "; give the videos names of their own, or add --overwrite to write this one's instead");
        return VideoOutcome::Failed;
    }
    if (existed)
        removeLeftoverTemporaries(subfolder);

    const FrameSelection& select = settings.select;
    const int total = video.FrameCount();
    const long long every = select.every;
    const auto wanted = [every](int frames) { return (static_cast<long long>(frames) + every - 1) / every; };
    ProgressBar progress(total, !settings.quiet);
    // Frame 1 was read above to prove the file; the run starts over from it.
    bits = FrameBits();
    video.Seek(0);
    ExtractOptions options;
    options.format = settings.format;
    options.select = select;
    const InputGuard input(path);
    options.fileFor = [&](int k) {
        std::string file =
            naming::frameFileName(settings.outDir, path, k, settings.format->extension, settings.name);
        input.check(file);
        return file;
    };
    if (settings.manifest != nullptr)
        options.submitted = [&](const SelectedFrame& frame) { settings.manifest->add(path, frame); };
    // A range starts where a seek puts it: the bar shows where in the video
    // the run is, not how many frames it read.
    options.progress = [&](int) { progress.update(video.CurrentFrame()); };
    options.cancelled = &stopRequested();
    ExtractResult run;
    try {
        run = extractFrames(video, options, *pool);
    } catch (...) {
        removeIfEmpty();
        throw;
    }
    const int written = run.written - kept;
    const std::string there =
        kept > 0 || rewritten > 0
            ? " (" + std::to_string(kept.load()) + " there already" +
                  (rewritten > 0 ? ", " + std::to_string(rewritten.load()) + " rewritten" : "") + ")"
            : "";
    progress.finish();
    if (run.writeError) {
        removeIfEmpty();
        report(run.writeError->what());
        std::cerr << "strovane-cli: wrote " << written
                  << (select.byFrameCountOnly() ? " of " + std::to_string(wanted(total)) : std::string())
                  << " frames to " << subfolder << there << '\n';
        return VideoOutcome::Failed;
    }
    if (run.cancelled) {
        removeIfEmpty();
        report(subfolder + ": stopped by " + strsignal(stopSignal()) + " after " + std::to_string(written) +
               (written == 1 ? " picture" : " pictures") + ", each one complete");
        return VideoOutcome::Stopped;
    }
    if (run.readError) {
        report(std::string(run.readError->what()) + " (after frame " + std::to_string(video.CurrentFrame()) +
               ")");
        return VideoOutcome::Failed;
    }
    // Frames that really failed: packets the decoder refused, or frames the
    // count pass or the container's index listed that never came (a file cut
    // short while we read it, chunks damaged past reading). Packets that
    // never make a picture (empty AVI chunks, samples an edit list trims)
    // are listed by neither, so they are no loss. A range is held to the
    // frames the index lists inside it, those past a cut included.
    const bool wholeVideo = !select.from && !select.to;
    const int promised = wholeVideo ? std::max(total, video.DeclaredFrameCount()) : run.framesListedInRange;
    const int lost = std::max(video.DecodeErrors(), promised - run.framesReadInRange);
    const std::string damage = video.ReadError();
    if (settings.sync)
        syncFileSystemOf(subfolder);
    if (!settings.quiet)
        std::cout << "wrote " << written << " of "
                  << (select.byFrameCountOnly() ? wanted(video.FrameCount()) : run.submitted - kept)
                  << " frames to " << subfolder << there << '\n';
    if (lost > 0 || !damage.empty()) {
        removeIfEmpty();
        report(path + ": " + std::to_string(lost) + " of " +
               std::to_string(std::max(promised, run.framesReadInRange)) + " frames could not be decoded" +
               (damage.empty() ? "" : " (" + damage + ")"));
        return VideoOutcome::Failed;
    }
    return VideoOutcome::Done;
}

} // namespace

VideoOutcome extractVideo(const std::string& video, const ExtractSettings& settings,
                          std::set<std::string>& folders) {
    try {
        return extract(video, settings, folders);
    } catch (const std::exception& e) {
        report(e.what());
        // What waited on the file gave up for the signal: the run stops.
        return stopRequested() ? VideoOutcome::Stopped : VideoOutcome::Failed;
    }
}

} // namespace strovane::cli
