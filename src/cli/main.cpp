// strovane-cli: the engine on the command line, for batch work and scripts.

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "media/video/LibraryMessages.h"

#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

using namespace strovane::cli;

int main(int argc, char** argv) {
    // Failures are reported once, in our words, naming the file; FFmpeg's
    // own warnings only when asked for.
    std::vector<std::string> words;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--verbose")
            verbose = true;
        else
            words.emplace_back(argv[i]);
    }
    strovane::setLibraryMessages(verbose);
    if (words.empty()) {
        std::cerr << usageText();
        return ExitUsage;
    }
    const std::string& command = words[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << usageText();
        return ExitOk;
    }
    if (command == "--version") {
        std::cout << "strovane-cli " << STROVANE_VERSION << '\n';
        return ExitOk;
    }
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    try {
        if (command == "info")
            return runInfo(rest);
        if (command == "extract")
            return runExtract(rest);
        if (command == "frame")
            return runFrame(rest);
        report("unknown command \"" + command + "\"");
        std::cerr << usageText();
        return ExitUsage;
    } catch (const UsageError& e) {
        report(e.what());
        std::cerr << commandUsage(command);
        return ExitUsage;
    } catch (const std::exception& e) {
        report(e.what());
        return ExitFailure;
    }
}
