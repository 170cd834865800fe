#include "cli/Manifest.h"

#include "cli/Arguments.h"
#include "cli/JsonText.h"
#include "media/image/AtomicFile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace strovane::cli {
namespace {

// RFC 4180: a field with a comma, a quote or a line break is quoted, its
// quotes doubled.
std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string out = "\"";
    for (const char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

// The path made absolute and tidied (./, ..) by its text alone.
fs::path tidyPath(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return (ec ? fs::path(path) : absolute).lexically_normal();
}

// The name's exact bytes for a JSON line, where its text could not keep them.
std::string exactBytes(const char* field, const std::string& name) {
    return isUtf8(name) ? std::string() : ",\"" + std::string(field) + "_bytes\":\"" + base64(name) + '"';
}

// The score a frame was kept by, rounded up to two decimals so that it stays
// above the threshold it passed; "" for none.
std::string scoreText(const std::optional<double>& score) {
    if (!score)
        return {};
    const double hundredths = std::ceil(*score * 100 - 1e-9);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", hundredths / 100);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

} // namespace

Manifest::Manifest(std::string path) : m_path(std::move(path)) {
    const fs::path p(m_path);
    const std::string ext = p.extension().string();
    if (ext == ".jsonl")
        m_json = true;
    else if (ext != ".csv")
        throw UsageError("--manifest " + m_path + ": the name must end in .csv or .jsonl");
    std::error_code ec;
    const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    if (!fs::is_directory(folder, ec))
        throw UsageError("--manifest " + m_path + ": no such folder " + folder.string());
    if (fs::is_directory(p, ec))
        throw UsageError("--manifest " + m_path + ": is a folder");
}

void Manifest::refuseInputs(const std::vector<std::string>& videos, const std::string* list) const {
    // The same spelling once made absolute and tidied (./, ..): clear without
    // asking the file system. A manifest that is there already is also known
    // by its device and inode, which see through links of either kind and
    // through any spelling; one that is not there cannot be a file read.
    const fs::path tidy = tidyPath(m_path);
    struct stat manifest {};
    const bool exists = ::stat(m_path.c_str(), &manifest) == 0;
    const auto same = [&](const struct stat& input) {
        return exists && input.st_dev == manifest.st_dev && input.st_ino == manifest.st_ino;
    };
    const auto refuse = [&](const std::string& what) {
        throw UsageError("--manifest " + m_path + ": is " + what + "; the manifest would be written over it");
    };
    if (list != nullptr) {
        struct stat input {};
        if (*list == "-" ? ::fstat(STDIN_FILENO, &input) == 0 && same(input)
                         : tidyPath(*list) == tidy || (::stat(list->c_str(), &input) == 0 && same(input)))
            refuse(*list == "-" ? "the list of videos read from standard input"
                                : "the list of videos " + *list);
    }
    for (const std::string& video : videos) {
        struct stat input {};
        if (tidyPath(video) == tidy || (exists && ::stat(video.c_str(), &input) == 0 && same(input)))
            refuse("the video " + video);
    }
}

void Manifest::add(const std::string& video, const SelectedFrame& frame) {
    m_rows.push_back({video, frame});
}

void Manifest::complete(const std::string& path, std::uintmax_t bytes) {
    const std::lock_guard lock(m_mutex);
    m_bytes[path] = bytes;
}

void Manifest::write() const {
    std::ostringstream out;
    if (!m_json)
        out << "video,file,frame,time_ms,timestamp,keyframe,bytes,score\n";
    const std::lock_guard lock(m_mutex);
    for (const Row& row : m_rows) {
        const auto bytes = m_bytes.find(row.frame.file);
        if (bytes == m_bytes.end())
            continue;
        const SelectedFrame& f = row.frame;
        if (m_json)
            out << "{\"video\":" << jsonString(row.video) << ",\"file\":" << jsonString(f.file)
                << ",\"frame\":" << f.number << ",\"time_ms\":" << f.timeMs
                << ",\"timestamp\":" << f.timestamp << ",\"keyframe\":" << (f.keyframe ? "true" : "false")
                << ",\"bytes\":" << bytes->second
                << ",\"score\":" << (f.score ? scoreText(f.score) : std::string("null"))
                << exactBytes("video", row.video) << exactBytes("file", f.file) << "}\n";
        else
            out << csvField(row.video) << ',' << csvField(f.file) << ',' << f.number << ',' << f.timeMs << ','
                << f.timestamp << ',' << (f.keyframe ? 1 : 0) << ',' << bytes->second << ','
                << scoreText(f.score) << "\n";
    }
    const std::string text = out.str();
    writeFileAtomically(m_path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

} // namespace strovane::cli
