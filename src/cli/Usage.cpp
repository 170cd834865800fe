/*
 * Holds the help texts the commands print. commandUsage picks one command's text by exact name and
 * falls back to the general summary from usageText. report gives every error line on standard
 * error the same program prefix. The texts describe behaviour implemented elsewhere
 * (SheetCommand's options, StandardOutput's loss handling, the stop signals' exit codes), so they
 * must change with it. Nothing here prints except report: callers write the returned text
 * themselves, as runSheet does with std::cout on --help.
 */
#include "cli/Commands.h"
#include "cli/OutputFormat.h"

#include <iostream>

namespace strovane::cli {

// Matching is exact and case-sensitive: "Sheet", an empty name or an unknown command all get the
// general summary rather than an error, so a caller passing a typo still prints something useful.
std::string commandUsage(const std::string& command) {
    // The only fixed literal of the four: info lists no formats, so it needs no call to
    // formatChoices.
    if (command == "info")
        return "strovane-cli info VIDEO [--json]\n"
               "  Shows the properties of the video and audio tracks.\n"
               "  --json   one JSON object whose keys are the property names\n";
    // The format list is spliced in from formatChoices, which is why this text is built as a
    // std::string in pieces. The filter order it states (range, keyframes, --fps, --scenes or
    // --skip-duplicates, --every) and the exit codes 1 and 2 describe extraction code that users
    // rely on, so any change there needs a change here.
    if (command == "extract")
        return std::string(
                   "strovane-cli extract VIDEO... [--list FILE] [--shard K/N] [--format FMT] [--out DIR]\n"
                   "                     [--from F] [--to F] [--every N] [--fps R] [--keyframes]\n"
                   "                     [--scenes [T] | --skip-duplicates [T]]\n"
                   "                     [--square-pixels] [--deinterlace] [--background COLOR]\n"
                   "                     [--depth 8|16] [--hdr MODE] [--jpeg-subsampling 444|420]\n"
                   "                     [--name PATTERN] [--manifest FILE] [--skip-existing]\n"
                   "                     [--overwrite] [--sync] [--quiet]\n"
                   "  Writes frames as DIR/<video name>/Frame<k>.<ext>, k the frame's number in the\n"
                   "  whole video, counting from 1. Each video gets its own subfolder; a video that\n"
                   "  fails is reported and the others go on.\n"
                   "  --list FILE     more videos, one path per line (- for standard input)\n"
                   "  --shard K/N     only the K-th of N equal parts of the videos, by position\n"
                   "  --format FMT    ") +
               formatChoices() +
               "\n"
               "  --out DIR       an existing folder (default: the current folder)\n"
               "  --from F        start at frame F, or at the frame shown at a time (1500ms, 2.5s, 1:02.5)\n"
               "  --to F          end with frame F, or with the frame shown at a time (inclusive)\n"
               "  --keyframes     only frames the stream marks as keyframes\n"
               "  --fps R         one frame per 1/R s of video time: the frame shown at each\n"
               "                  instant from the start (R: 2, 0.5, 30000/1001)\n"
               "  --scenes [T]    the first frame, then each whose scene change score (0-100: how\n"
               "                  much more it differs from the frame before than that one from\n"
               "                  its own) is above T (default 10): one picture per shot\n"
               "  --skip-duplicates [T]  leave out each frame that differs from the last one\n"
               "                  kept by no more than T levels of 255 in any pixel of a small grey\n"
               "                  copy (default 32): stills and slides once each\n"
               "                  (--scenes and --skip-duplicates do not go together)\n"
               "  --every N       every N-th of the frames chosen (default: every frame)\n"
               "                  Range first, then keyframes, then --fps, then --scenes or\n"
               "                  --skip-duplicates, then --every.\n"
               "  --square-pixels scale each picture to the shape the video is shown in (a 720x576\n"
               "                  picture shown at 16:9 becomes 1024x576; default: the stored pixels)\n"
               "  --deinterlace   deinterlace the frames flagged interlaced (bwdif, one picture per\n"
               "                  frame); progressive frames are kept as they are\n"
               "  --background COLOR  what transparent parts of a picture are laid over in\n"
               "                  formats without transparency (BMP, JPEG, PCX, RAS, WMF, EMF):\n"
               "                  #rrggbb, rrggbb, white, black or grey (default: white)\n"
               "  --depth 8|16    bits a sample of the pictures (default 8); 16 keeps the samples of\n"
               "                  10- and 12-bit video, for png and tif only\n"
               "  --hdr MODE      HDR video (PQ, HLG): tonemap (default) to SDR BT.709, or keep its\n"
               "                  transfer and primaries, told inside the picture; keep implies\n"
               "                  --depth 16\n"
               "  --jpeg-subsampling 444|420  colour of JPEG pictures at every pixel (444,\n"
               "                  default), or halved both ways (420: a third smaller, as the\n"
               "                  ffmpeg tool and cameras write them)\n"
               "  --name PATTERN  picture names with one %d field, as frame_%06d (default: Frame%d)\n"
               "  --manifest FILE one row per picture (video, file, frame, time_ms, timestamp,\n"
               "                  keyframe, bytes, score) as .csv or .jsonl, written whole at the end\n"
               "  --skip-existing keep whole pictures already there and write the rest (resumes a\n"
               "                  batch); refused for a subfolder that holds another video\n"
               "  --overwrite     write into the video's subfolder even when it exists\n"
               "  --sync          flush the pictures to the disk before ending\n"
               "  --quiet         no progress bar\n"
               "  Exit 1 when any video failed, with a line naming them; 2 when the range\n"
               "  holds no frame of a video (it is named, and the others go on).\n";
    // FILE - means standard output, where writeToStandardOutput sends the picture's bytes as they
    // are, after flushing any pending std::cout text.
    if (command == "frame")
        return std::string(
                   "strovane-cli frame VIDEO (--number K | --time MS) --out FILE [--format FMT]\n"
                   "                   [--square-pixels] [--deinterlace] [--background COLOR]\n"
                   "                   [--depth 8|16] [--hdr MODE] [--jpeg-subsampling 444|420]\n"
                   "                   [--fast]\n"
                   "  Writes one frame to FILE (used as given; no extension is added), or to\n"
                   "  standard output when FILE is -. An existing FILE must be a regular file.\n"
                   "  --number K    the K-th frame, counting from 1\n"
                   "  --time MS     the frame shown at MS milliseconds\n"
                   "  --fast        not exact: the keyframe at or before that frame instead,\n"
                   "                where decoding starts and stops (a thumbnail, quickly)\n"
                   "  --square-pixels  scale the picture to the shape the video is shown in\n"
                   "  --deinterlace    deinterlace the frame if it is flagged interlaced (bwdif)\n"
                   "  --background COLOR  under transparent parts, in formats without\n"
                   "                   transparency: #rrggbb, rrggbb, white, black, grey\n"
                   "                   (default: white)\n"
                   "  --depth 8|16     bits a sample (default 8); 16 for png and tif only\n"
                   "  --hdr MODE       HDR video: tonemap (default) to SDR, or keep (16-bit png, tif)\n"
                   "  --jpeg-subsampling 444|420  JPEG colour at every pixel (default) or halved\n"
                   "  --format FMT  ") +
               formatChoices() + "\n";
    // Mirrors runSheet: --fast and the selection options are shown as alternatives because
    // runSheet throws a UsageError when both are given, and the selection options listed are
    // exactly those selects() checks. The bounds passed to the parsers (1 to 50 columns and rows,
    // width 200 to 16384) are not printed here, only reported when broken.
    if (command == "sheet")
        return std::string(
                   "strovane-cli sheet VIDEO --out FILE [--grid CxR] [--width W] [--format FMT]\n"
                   "                   [--fast | --from F --to F --every N --fps R --keyframes --scenes "
                   "[T]]\n"
                   "                   [--deinterlace]\n"
                   "  Writes a contact sheet to FILE: frames in a grid, each labelled with its time\n"
                   "  and number, under the video's name, length, size, codec, rate and frame count.\n"
                   "  --grid CxR    columns and rows (default 4x4)\n"
                   "  --width W     of the sheet in pixels (default 1600); tiles keep the shape the\n"
                   "                video is shown in\n"
                   "  Without a selection, a frame from the middle of each of CxR equal parts:\n"
                   "  --fast        the keyframe at or before each of those frames instead, found\n"
                   "                without decoding up to the frame itself (not exact)\n"
                   "  With --from, --to, --every, --fps, --keyframes or --scenes (as extract takes\n"
                   "  them), the frames they select (with --scenes, one tile for each shot); of\n"
                   "  more than the grid holds, as many evenly spread.\n"
                   "  --format FMT  by default the format of FILE's extension: ") +
               formatChoices() + "\n";
    // Reached for any name not matched above, returning the general summary instead of a command's
    // own text.
    return usageText();
}

// Exit codes worked through: Ctrl-C is SIGINT, 2, so 130; SIGTERM 15 gives 143; SIGHUP 1 gives
// 129. 141 is 128 plus SIGPIPE's 13, the code a shell shows for a pipe death, although SIGPIPE
// itself is ignored and a lost reader arrives as a failed write.
std::string usageText() {
    // One line per command shape. extract and sheet point to their own --help because their
    // options do not fit here, while info and frame show their full forms.
    return "Usage:\n"
           "  strovane-cli info VIDEO [--json]\n"
           "  strovane-cli extract VIDEO... [--list FILE] [--shard K/N] [OPTIONS]   (see extract --help)\n"
           "  strovane-cli frame VIDEO (--number K | --time MS) --out FILE [--format FMT]\n"
           "  strovane-cli sheet VIDEO --out FILE [--grid CxR] [--width W] [OPTIONS]   (see sheet --help)\n"
           "  strovane-cli --version\n"
           "  strovane-cli COMMAND --help\n"
           "  strovane-cli --help-all      every command's options\n"
           "Any command takes --verbose: FFmpeg's own warnings are shown on stderr.\n"
           "Exit codes: 0 done, 1 failed (the reason on stderr), 2 bad usage;\n"
           "extract stopped by Ctrl-C, SIGTERM or SIGHUP: 128 + the signal, by the reader of\n"
           "standard output going away: 141; every picture written complete.\n";
}

// Every diagnostic goes through here, with the strovane-cli: prefix, on std::cerr. That stream is
// unit-buffered and untouched by the line buffer installed on std::cout, so a report still reaches
// the user after standard output has failed or been closed by finishStandardOutput.
void report(const std::string& message) {
    std::cerr << "strovane-cli: " << message << '\n';
}

} // namespace strovane::cli
