#pragma once
// Runs registry_probe as a separate process (optionally as another user) and
// collects what it printed and how it ended.

#include <string>
#include <vector>

namespace strovane::test {

struct ProbeResult {
    int exitCode = -1;
    std::string output;
};

// argv[0] is the program; its stdout is captured, stderr passes through.
ProbeResult runProcess(const std::vector<std::string>& argv);

} // namespace strovane::test
