// Feeds arbitrary text to the settings file parser. Whatever it accepts must
// survive a round trip: formatted again and parsed again, it is the same tree,
// and formatting that tree once more gives the same text.

#include "settings/RegistryText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace strovane::registry;

namespace {

bool sameTree(const RegistryKey& a, const RegistryKey& b) {
    if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size())
        return false;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        const auto& x = a.values[i];
        const auto& y = b.values[i];
        if (x.name != y.name || x.type != y.type || x.data != y.data)
            return false;
    }
    for (auto i = a.subkeys.begin(), j = b.subkeys.begin(); i != a.subkeys.end(); ++i, ++j)
        if (!sameTree(*i, *j))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string whyNot;
    const auto tree = parseRegistryText(text, &whyNot);
    if (!tree) {
        if (whyNot.empty())
            std::abort(); // a refusal must say why
        return 0;
    }
    const std::string formatted = formatRegistryText(*tree);
    const auto again = parseRegistryText(formatted, &whyNot);
    if (!again || !sameTree(*tree, *again) || formatRegistryText(*again) != formatted)
        std::abort();
    return 0;
}
