#pragma once
// Where frame pictures go and what they are called. Plain functions of their
// inputs (the folder text and the video path as they stand at the moment of
// the write), shared by the desktop program's exports and strovane-cli.

#include <optional>
#include <string>
#include <string_view>

namespace strovane::naming {

// The last path component without its last extension: "/v/holiday.avi" gives
// "holiday", "/v/my.clip.mpeg" gives "my.clip", "/v/clip" gives "clip". Where
// that leaves nothing but dots, the component without its leading dots:
// "/v/.wmv" gives "wmv", "/v/...avi" gives "avi"; and where nothing is left
// then ("/v/..."), "video". So the name is never empty, "." or "..".
std::string baseName(std::string_view path);

// folder text + "/" + base name of the video. The folder text is used as it
// stands, also when it is the root folder "/" (giving "//holiday").
std::string outputSubfolder(std::string_view folderText, std::string_view videoPath);

// Which routine builds the name: extraction uses the folder text unchanged;
// play-and-save puts "" in place of a folder text that is exactly "/".
enum class RootFolder { AsTyped, TrimmedForPlayAndSave };

// subfolder + "/Frame" + frame number (plain decimal) + extension (with its dot).
std::string frameFileName(std::string_view folderText, std::string_view videoPath, int frame,
                          std::string_view extension, RootFolder root = RootFolder::AsTyped);

// A picture name with one decimal field for the frame number, printf-style:
// "frame_%06d" names frame 42 "frame_000042", "Frame%d" "Frame42". The field
// is %d with an optional 0 flag and width (up to 20); %% is a percent sign.
struct NamePattern {
    std::string before;
    std::string after;
    bool zeroPad = false;
    int width = 0;
};

// The pattern of a text, or nullopt with the reason in *why: no field or
// more than one, another conversion, a width past 20, or a "/" (the name is
// a file in the video's subfolder, not a path). The number in it keeps it
// from ever being "." or "..".
std::optional<NamePattern> parseNamePattern(std::string_view text, std::string* why);

// The pattern the program names frames by: "Frame%d".
const NamePattern& defaultNamePattern();

// The name of frame k by the pattern, without extension.
std::string patternName(const NamePattern& pattern, int frame);

// subfolder + "/" + the pattern's name of the frame + extension (with its dot).
std::string frameFileName(std::string_view folderText, std::string_view videoPath, int frame,
                          std::string_view extension, const NamePattern& pattern);

// The save dialog's proposal: the video path less its last four characters,
// then " Frame" and the frame number ("/v/holiday.avi", 37 gives
// "/v/holiday Frame37"; "/v/clip.mpeg" gives "/v/clip. Frame37").
std::string proposedSaveName(std::string_view videoPath, int frame);

} // namespace strovane::naming
