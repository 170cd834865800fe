#pragma once
// The record of a run's pictures: one row per picture (video, file name,
// frame number, time in ms, the stream's timestamp, keyframe or not, bytes,
// the score it was kept by where --scenes or --skip-duplicates chose it),
// as CSV or as JSON lines by the file's extension. Rows are gathered while
// the writers work and the file is put in place whole by write(), so a
// reader never sees half of it. In JSON lines a name that is no UTF-8 is
// written readable, its exact bytes beside it in base64 (video_bytes,
// file_bytes); CSV holds any bytes as they are.

#include "media/pipeline/ExtractFrames.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace strovane::cli {

class Manifest {
public:
    // UsageError naming --manifest for an extension other than .csv or
    // .jsonl, or a folder that does not exist.
    explicit Manifest(std::string path);

    // UsageError naming --manifest when the manifest is one of the videos
    // or the list of them (list: the --list path, "-" for standard input,
    // null without one): writing it would put the rows in that file's place.
    void refuseInputs(const std::vector<std::string>& videos, const std::string* list) const;

    // A frame handed to the writers (on the thread that reads the video).
    void add(const std::string& video, const SelectedFrame& frame);
    // The picture at path is complete and this long (on any thread).
    void complete(const std::string& path, std::uintmax_t bytes);

    // Writes the rows of the pictures completed, in the order added; a
    // frame whose picture was never completed has no row. MediaError naming
    // the file when it cannot be written.
    void write() const;

private:
    struct Row {
        std::string video;
        SelectedFrame frame;
    };
    std::string m_path;
    bool m_json = false;
    std::vector<Row> m_rows;
    mutable std::mutex m_mutex;
    std::map<std::string, std::uintmax_t> m_bytes;
};

} // namespace strovane::cli
