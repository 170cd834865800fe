#pragma once
// Byte-level edits that turn files the ffmpeg tool writes into the awkward
// kinds found in the wild, which the tool itself cannot write.

#include <filesystem>
#include <optional>

namespace strovane::test {

// Rewrites an AVI of MPEG-4 part 2 video with single B-frames into the
// "packed" form older DivX encoders wrote: each B-VOP travels in the chunk of
// the reference picture before it and a not-coded VOP holds its place; the
// stream says so in a DivX user-data string. The container keeps no
// presentation times, so the only order is the decoder's.
void packBFrames(const std::filesystem::path& in, const std::filesystem::path& out);

// Copies an AVI with video chunk k (from 0) emptied: a dropped frame, as
// capture programs write one.
void emptyVideoChunk(const std::filesystem::path& in, const std::filesystem::path& out, int k);

// Copies an AVI with the bytes of video chunk k (from 0) zeroed, its size
// kept: a picture that fails to decode.
void zeroVideoChunk(const std::filesystem::path& in, const std::filesystem::path& out, int k);

// Copies a video cut off right after the bytes of the n-th packet (from 1,
// in file order) of its first video stream, as the ffprobe tool places it: a
// file cut short, its header kept whole. False when there is no such packet.
bool cutAfterPacket(const std::filesystem::path& in, const std::filesystem::path& out, int n);

// Moves every entry but the first of an MP4's sync-sample table on by one
// sample: the table names the picture after each keyframe (a P-picture, in a
// stream without B-pictures) in its place, as a writer off by one does.
void shiftSyncSamples(const std::filesystem::path& file);

// Copies an MPEG-1/2 elementary stream from its first sequence header and
// then from the start of its group-th group of pictures (from 1) on: a
// stream cut out of a longer one, beginning with an open group whose
// leading B-pictures refer to a picture before the cut.
void cutAtGroupOfPictures(const std::filesystem::path& in, const std::filesystem::path& out, int group);

// Sets the timestamp of every Matroska cluster after the first to 0, so the
// times restart where the second cluster begins (a spliced file). The file
// must be written without CRC elements (-write_crc32 0).
void restartClusterTimes(const std::filesystem::path& file);

} // namespace strovane::test
