#pragma once
// Puts a complete file at a path, or leaves the path as it was.

#include <cstdint>
#include <span>
#include <string>

namespace strovane {

// Writes the bytes to a temporary file in the target's folder and puts it in
// place of the target when complete. The temporary has no name where the file
// system allows (so a killed process leaves nothing behind), else a hidden
// name that removeLeftoverTemporaries() knows, locked while it is written.
//
// The target may be missing, a regular file (whose permission bits the new
// file keeps) or a symbolic link to one or to nothing (the link is replaced,
// never followed). Anything else (a folder, a FIFO, a device) is refused and
// left as it is. On any failure the target holds what it held before, no
// temporary remains, and MediaError names the path and the reason.
//
// Nothing is synced, as pictures can be made again from the video: a killed
// process never leaves half a picture under its name, but after a power
// failure the latest pictures may be missing or empty. syncFileSystemOf()
// flushes once at the end of a run for those who need them on the disk.
void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// As writeFileAtomically(), but only where nothing is at path yet: of two
// processes creating the same file at once, exactly one gets true; the other
// gets false and the path holds the first one's complete file.
bool createFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Removes the named temporaries that writers killed mid-write left in folder.
// A temporary a live writer holds, on this machine or another one sharing
// the folder, stays: writers may be filling the folder at the same time.
// Where the file system keeps no locks, only a temporary an hour old goes.
void removeLeftoverTemporaries(const std::string& folder);

// Flushes everything written to the file system that holds path to its disk;
// MediaError naming the path and the reason when that fails.
void syncFileSystemOf(const std::string& path);

} // namespace strovane
