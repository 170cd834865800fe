#pragma once
// Command-line parsing for strovane-cli: a command, its video paths and the
// command's options. Bad usage throws UsageError (exit code 2).

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace strovane::cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Option {
    std::string name; // without the dashes
    bool takesValue;
    // The value may be left out: the word after the option is its value
    // only when it is a number ("--scenes 12", but "--scenes clip.mp4" is
    // the option alone and a video), "--scenes=12" always. Left out, the
    // option maps to "".
    bool valueOptional = false;
};

// An option whose value may be left out.
inline Option optionalValue(std::string name) {
    return {std::move(name), true, true};
}

// How many video paths a command takes.
enum class Videos { One, Any };

struct Arguments {
    std::string video;                          // the first video
    std::vector<std::string> videos;            // all of them, in order
    std::map<std::string, std::string> options; // flags map to ""
    bool help = false;

    bool has(const std::string& name) const { return options.count(name) != 0; }
    std::optional<std::string> value(const std::string& name) const;
    // A whole number in [min, max]; UsageError otherwise.
    std::optional<long long> number(const std::string& name, long long min, long long max) const;
};

// Parses the words after the command name. With Videos::Any, no video at
// all is left to the command to judge.
Arguments parseArguments(const std::vector<std::string>& words, const std::vector<Option>& known,
                         Videos videos = Videos::One);

} // namespace strovane::cli
