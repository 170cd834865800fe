#include "settings/StoredSettings.h"

#include "settings/CRegister.h"
#include "settings/RegistryStore.h"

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
    {&StoredSettings::format, "format folder", "format Folder"},
    {&StoredSettings::interval, "time folder", "time Folder"},
    {&StoredSettings::outputFolder, "outpath folder", "outpath folder"},
    {&StoredSettings::deinterlace, "deinterlace", "deinterlace"},
};

} // namespace

StoredSettings loadStoredSettings() {
    const StoredSettings defaults{"Bmp", "1 minute", registry::homeFolder().string(), "0"};
    StoredSettings settings;
    CRegister reg;
    for (const StoredSetting& row : Table)
        settings.*row.field =
            reg.REGGetSetting(registry::HKEY_LOCAL_MACHINE, Section, row.loadName, defaults.*row.field);
    return settings;
}

SettingsSaveResult saveStoredSettings(const StoredSettings& settings) {
    SettingsSaveResult result;
    CRegister reg;
    for (const StoredSetting& row : Table) {
        registry::clearStoreFailure();
        if (reg.REGSaveSetting(registry::HKEY_LOCAL_MACHINE, Section, row.saveName, settings.*row.field) ||
            !result.saved)
            continue;
        // The store tells which file refused the change and why.
        const auto failure = registry::lastStoreFailure();
        result.saved = false;
        result.file =
            failure ? failure->file.string() : (registry::machineRegistryDir() / "system.reg").string();
        result.reason = failure ? failure->reason : "the settings store refused the value";
    }
    return result;
}

} // namespace strovane
