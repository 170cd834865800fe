#pragma once
// The three settings the program keeps between runs, and the two batch
// routines the main window calls at start-up and at shutdown.

#include <string>

namespace strovane {

struct StoredSettings {
    std::string OutFormat;    // the output format list's text, default "Bmp"
    std::string TimeInterval; // the save interval list's text, default "1 minute"
    std::string OutPath;      // the output folder, default the user's home folder
};

// Reads the three values (defaults where nothing usable is stored).
StoredSettings loadStoredSettings();

// Writes the three values back; failures are not reported.
void saveStoredSettings(const StoredSettings& settings);

} // namespace strovane
