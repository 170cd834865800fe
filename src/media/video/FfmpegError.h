#pragma once
// Turning FFmpeg return codes into MediaError: one place, so every message
// names the file, what was being done and FFmpeg's own reason.

#include <string>

namespace strovane::ff {

// FFmpeg's text for an AVERROR code.
std::string errorText(int rc);

// Throws MediaError(path, what + ": " + reason) when rc is negative; returns rc.
int checkRc(int rc, const std::string& path, const char* what);

[[noreturn]] void fail(const std::string& path, const std::string& reason);

} // namespace strovane::ff
