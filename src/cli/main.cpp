// strovane-cli: the engine on the command line, for batch work and scripts.

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/StandardOutput.h"
#include "cli/StopSignals.h"
#include "media/video/LibraryMessages.h"

#include <cerrno>
#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

using namespace strovane::cli;

namespace {

int runCommand(const std::string& command, const std::vector<std::string>& rest) {
    try {
        if (command == "info")
            return runInfo(rest);
        if (command == "extract")
            return runExtract(rest);
        if (command == "frame")
            return runFrame(rest);
        if (command == "sheet")
            return runSheet(rest);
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

} // namespace

int main(int argc, char** argv) {
    keepStandardStreamsApart();
    // Past a file-size limit (ulimit -f) a write fails with "File too large",
    // reported like any other, instead of killing the process mid-picture.
    std::signal(SIGXFSZ, SIG_IGN);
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
    // Caught from the start, so a signal while the video is opened stops
    // the run before it writes anything.
    // A reader of standard output that goes away stops extract as a signal
    // would, finishing the pictures in hand and writing the manifest; the
    // other commands have nothing to finish and fail with the reason.
    if (command == "extract") {
        catchStopSignals();
        watchStandardOutput([](int error) {
            if (error == EPIPE)
                requestStop(SIGPIPE);
        });
    } else {
        watchStandardOutput(nullptr);
    }
    int code = ExitOk;
    if (command == "--help" || command == "-h" || command == "help")
        std::cout << usageText();
    else if (command == "--help-all") // the manual page is made from this
        std::cout << usageText() << "\nCommands:\n"
                  << commandUsage("info") << '\n'
                  << commandUsage("extract") << '\n'
                  << commandUsage("frame") << '\n'
                  << commandUsage("sheet");
    else if (command == "--version")
        std::cout << "strovane-cli " << STROVANE_VERSION << '\n';
    else
        code = runCommand(command, std::vector<std::string>(words.begin() + 1, words.end()));
    // extract has told of a reader that went away, with what it wrote.
    const bool told = command == "extract" && code == 128 + SIGPIPE;
    if (!finishStandardOutput(!told) && code == ExitOk)
        return ExitFailure;
    return code;
}
