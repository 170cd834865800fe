#pragma once
// Which video a subfolder's pictures are frames of. Runs that cannot see each
// other (shards on other machines) may pick the same subfolder for two videos
// of one name; the marker file in the folder lets the second one find out
// before it keeps or lists a picture that is not its own.
//
// The marker, ".strovane-source", is text: the video's size in bytes, its
// modification time and its absolute path. A video is the one a folder holds
// when it has the marker's size and modification time (to the second), and
// either the marker's path or, moved or renamed, a new one while the old path
// no longer holds that video. A video rewritten since is another video.

#include <optional>
#include <string>

namespace strovane::cli {

inline constexpr const char* SourceMarkerName = ".strovane-source";

// Makes folder the video's before its first picture is written, answering
// nothing when it is the video's now, or the path of the other video whose
// pictures it holds (then nothing is changed). A folder without a marker
// (made by an earlier version, or just now) goes to the first video that
// claims it: of runs claiming it at the same moment exactly one gets it,
// and the others learn whose it is. With replace the folder becomes the
// video's whatever it held. MediaError naming the file on a failure.
std::optional<std::string> claimFolder(const std::string& folder, const std::string& video, bool replace);

// For a run that wrote nothing into a folder it made: removes the folder,
// and its marker with it, when nothing else is in it.
void removeUnusedFolder(const std::string& folder);

} // namespace strovane::cli
