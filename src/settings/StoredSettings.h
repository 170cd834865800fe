#pragma once
// The settings the program keeps between runs, and the two batch routines
// the main window calls at start-up and at shutdown.

#include <string>

namespace strovane {

struct StoredSettings {
    std::string format;            // the output format list's text, default "Bmp"
    std::string interval;          // the save interval list's text, default "1 minute"
    std::string outputFolder;      // the output folder as the file system names it, default the user's home
    std::string deinterlace = "0"; // "1": interlaced frames are deinterlaced; anything else: not
};

// How a save went: written, or which settings file did not take the values
// and why, in words.
struct SettingsSaveResult {
    bool saved = true;
    std::string file;
    std::string reason;
};

// Reads the values (defaults where nothing usable is stored).
StoredSettings loadStoredSettings();

// Writes the values back. A value that is not written does not keep
// the others from being tried; the result tells the first failure.
[[nodiscard]] SettingsSaveResult saveStoredSettings(const StoredSettings& settings);

} // namespace strovane
