#pragma once
// The commands of strovane-cli. Each returns the exit code: 0 when everything
// asked for was done, 1 on a run-time failure (reported on stderr). Bad usage
// throws UsageError.

#include <string>
#include <vector>

namespace strovane::cli {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

int runInfo(const std::vector<std::string>& words);
int runExtract(const std::vector<std::string>& words);
int runFrame(const std::vector<std::string>& words);
int runSheet(const std::vector<std::string>& words);

// Usage texts: the whole tool, or one command ("info", "extract", "frame", "sheet").
std::string usageText();
std::string commandUsage(const std::string& command);

// "strovane-cli: " + message, on stderr.
void report(const std::string& message);

} // namespace strovane::cli
