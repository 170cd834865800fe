#include "settings/StoredSettings.h"

#include "settings/CRegister.h"
#include "settings/RegistryStore.h"

#include <cstdlib>

namespace strovane {

namespace {

constexpr const char* Section = "\\Software\\Halvorix\\strovane";

// The load names differ from the save names only in case; the store matches
// names without regard to case, so each pair addresses one value.
struct StoredSetting {
    std::string StoredSettings::*field;
    const char* saveName;
    const char* loadName;
};

constexpr StoredSetting Table[] = {
    {&StoredSettings::OutFormat, "format folder", "format Folder"},
    {&StoredSettings::TimeInterval, "time folder", "time Folder"},
    {&StoredSettings::OutPath, "outpath folder", "outpath folder"},
};

} // namespace

StoredSettings loadStoredSettings() {
    const StoredSettings defaults{"Bmp", "1 minute", registry::homeFolder().string()};
    StoredSettings settings;
    CRegister reg;
    for (const StoredSetting& row : Table)
        settings.*row.field =
            reg.REGGetSetting(registry::HKEY_LOCAL_MACHINE, Section, row.loadName, defaults.*row.field);
    return settings;
}

void saveStoredSettings(const StoredSettings& settings) {
    CRegister reg;
    for (const StoredSetting& row : Table)
        reg.REGSaveSetting(registry::HKEY_LOCAL_MACHINE, Section, row.saveName, settings.*row.field);
}

} // namespace strovane
