#include "cli/Manifest.h"

#include "cli/Arguments.h"
#include "media/image/AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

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

} // namespace

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + '"';
}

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
        out << "video,file,frame,time_ms,timestamp,keyframe,bytes\n";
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
                << ",\"bytes\":" << bytes->second << "}\n";
        else
            out << csvField(row.video) << ',' << csvField(f.file) << ',' << f.number << ',' << f.timeMs << ','
                << f.timestamp << ',' << (f.keyframe ? 1 : 0) << ',' << bytes->second << "\n";
    }
    const std::string text = out.str();
    writeFileAtomically(m_path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

} // namespace strovane::cli
