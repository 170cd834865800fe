#pragma once
// The one error type of the engine: every failure names the file it concerns
// and the reason, so callers can show the message as it stands.

#include <stdexcept>
#include <string>

namespace strovane {

class MediaError : public std::runtime_error {
public:
    MediaError(std::string path, std::string reason)
        : std::runtime_error(path.empty() ? reason : path + ": " + reason), m_path(std::move(path)),
          m_reason(std::move(reason)) {}

    const std::string& path() const noexcept { return m_path; }
    const std::string& reason() const noexcept { return m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

} // namespace strovane
