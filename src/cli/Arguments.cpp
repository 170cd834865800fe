/*
 * Turns command-line words into options and video paths, checked against a table of known options,
 * and reads options back as text or bounded integers. Values come as "--name=value" or "--name
 * value". A lone "--" makes every later word a video path, and "--help" or "-h" only sets a flag.
 * Every mistake is thrown as a UsageError carrying the message for the user.
 */
#include "cli/Arguments.h"

#include <charconv>
#include <cmath>

namespace strovane::cli {
namespace {

// A word that reads whole as a number, sign and decimals included, so that
// "-5" reaches the option's own check (and its message) rather than being
// taken for an unknown option.
bool isNumber(const std::string& word) {
    // from_chars does not accept a leading '+', so it is skipped here; "+5" and "-5" both count as
    // numbers.
    const char* first = word.data();
    if (!word.empty() && word.front() == '+')
        ++first;
    double n = 0;
    const auto [end, ec] = std::from_chars(first, word.data() + word.size(), n);
    // from_chars also reads "inf" and "nan", which isfinite then turns away.
    return !word.empty() && ec == std::errc() && end == word.data() + word.size() && std::isfinite(n);
}

} // namespace

std::optional<std::string> Arguments::value(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end())
        return std::nullopt;
    return it->second;
}

// The whole value must be one integer within [min, max]; the message says "from 1 up" rather than
// an upper bound when max is 2^31 or more.
std::optional<long long> Arguments::number(const std::string& name, long long min, long long max) const {
    const auto text = value(name);
    if (!text)
        return std::nullopt;
    long long n = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    if (ec != std::errc() || end != text->data() + text->size() || n < min || n > max)
        throw UsageError("--" + name + " wants a whole number from " + std::to_string(min) +
                         (max < (1LL << 31) ? " to " + std::to_string(max) : " up") + ", not \"" + *text +
                         "\"");
    return n;
}

Arguments parseArguments(const std::vector<std::string>& words, const std::vector<Option>& known,
                         Videos videos) {
    Arguments args;
    bool positionalOnly = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (!positionalOnly && w == "--") {
            positionalOnly = true;
            continue;
        }
        if (!positionalOnly && (w == "--help" || w == "-h")) {
            args.help = true;
            continue;
        }
        // The size check leaves a lone "--" to the case above; "--=x" gives an empty name, which
        // is then an unknown option.
        if (!positionalOnly && w.size() > 2 && w.rfind("--", 0) == 0) {
            std::string name = w.substr(2);
            std::optional<std::string> inlineValue;
            if (const auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
            const Option* option = nullptr;
            // If the table names an option twice, the last entry wins.
            for (const auto& candidate : known)
                if (candidate.name == name)
                    option = &candidate;
            if (option == nullptr)
                throw UsageError("unknown option --" + name);
            if (args.has(name))
                throw UsageError("--" + name + " given twice");
            if (!option->takesValue) {
                if (inlineValue)
                    throw UsageError("--" + name + " takes no value");
                // A flag is stored as "", so value() on a present flag returns an empty string.
                args.options[name] = "";
            } else if (inlineValue) {
                // "--name=" is refused, while "--name" alone with no number after it stores "".
                if (option->valueOptional && inlineValue->empty())
                    throw UsageError("--" + name + "= needs a value after the =");
                args.options[name] = *inlineValue;
            } else if (option->valueOptional) {
                // The next word is taken only when it reads as a number, so in "--x 5 a.mp4" the 5
                // is the value, and in "--x a.mp4" the path stays a video.
                const bool valueFollows = i + 1 < words.size() && isNumber(words[i + 1]);
                args.options[name] = valueFollows ? words[++i] : std::string();
            } else {
                if (i + 1 >= words.size())
                    throw UsageError("--" + name + " needs a value");
                // The next word is taken whatever it is, even one starting with "-".
                args.options[name] = words[++i];
            }
            continue;
        }
        // A lone "-" is not an option and falls through as a video path.
        if (!positionalOnly && w.size() > 1 && w[0] == '-')
            throw UsageError("unknown option " + w);
        if (w.empty())
            throw UsageError("a video path may not be empty");
        if (!args.videos.empty() && videos == Videos::One)
            throw UsageError("one video at a time: \"" + w + "\" is one too many");
        args.videos.push_back(w);
    }
    if (!args.videos.empty())
        args.video = args.videos.front();
    // With Videos::One a missing video is an error unless help was asked for.
    if (args.videos.empty() && !args.help && videos == Videos::One)
        throw UsageError("which video? Give its path");
    return args;
}

} // namespace strovane::cli
