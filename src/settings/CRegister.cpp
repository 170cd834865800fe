#include "settings/CRegister.h"

namespace strovane {

using namespace registry;

namespace {

// "*" alone stands for the key's default value, which the registry reaches
// through an empty name; everything else is a name as it stands.
const char* valueName(const std::string& sKey) {
    return sKey == "*" ? "" : sKey.c_str();
}

} // namespace

std::string CRegister::REGTrimPath(std::string path) {
    if (!path.empty() && path.front() == '\\')
        path.erase(0, 1);
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

bool CRegister::REGDeleteSetting(HKEY regHKEY, const std::string& sSection, const std::string& sKey) {
    HKEY key = 0;
    if (!sKey.empty()) {
        if (RegOpenKeyExA(regHKEY, REGTrimPath(sSection).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return false;
        const LONG rc = RegDeleteValueA(key, valueName(sKey));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }
    if (RegOpenKeyExA(regHKEY, "", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    const LONG rc = RegDeleteKeyA(key, sSection.c_str());
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::string CRegister::REGGetSetting(HKEY regHKEY, const std::string& sSection, const std::string& sKey,
                                     const std::string& sDefault) {
    const std::string path = REGTrimPath(sSection);
    HKEY key = 0;
    LONG rc = RegOpenKeyExA(regHKEY, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (rc == ERROR_ACCESS_DENIED)
        rc = RegOpenKeyExA(regHKEY, path.c_str(), 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return sDefault;

    // One read gives the size and the data together: the store is read
    // afresh by every call, and another program may save between two calls.
    // Only a value that grew since the size was given takes another read.
    std::string answer = sDefault;
    std::string buffer(256, '\0');
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD type = 0;
        auto length = static_cast<DWORD>(buffer.size());
        const LONG got = RegQueryValueExA(key, valueName(sKey), nullptr, &type,
                                          reinterpret_cast<BYTE*>(buffer.data()), &length);
        if (got == ERROR_MORE_DATA) {
            buffer.assign(length, '\0');
            continue;
        }
        if (got == ERROR_SUCCESS && length > 0) {
            buffer.resize(length);
            if (buffer.back() == '\0')
                buffer.pop_back(); // the string's terminating NUL
            answer = buffer;
        }
        break;
    }
    RegCloseKey(key);
    return answer;
}

bool CRegister::REGSaveSetting(HKEY regHKEY, const std::string& sSection, const std::string& sKey,
                               const std::string& sValue) {
    HKEY key = 0;
    DWORD disposition = 0;
    if (RegCreateKeyExA(regHKEY, REGTrimPath(sSection).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return false;
    // The length leaves the terminator out; the store adds it to what it keeps.
    const LONG rc =
        RegSetValueExA(key, valueName(sKey), 0, REG_SZ, reinterpret_cast<const BYTE*>(sValue.data()),
                       static_cast<DWORD>(sValue.size()));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::vector<std::string> CRegister::GetAllKeys(const HKEY& hKey, const std::string& strPath) {
    constexpr DWORD BufferSize = 255;
    std::vector<std::string> names;
    HKEY key = 0;
    // A failed open leaves key unusable, and the listing below then finds nothing.
    RegOpenKeyA(hKey, strPath.c_str(), &key);
    for (DWORD index = 0;; ++index) {
        std::string buffer(BufferSize, ' ');
        if (RegEnumKeyA(key, index, buffer.data(), BufferSize) != ERROR_SUCCESS)
            break;
        names.push_back(buffer.substr(0, buffer.find('\0')));
    }
    RegCloseKey(key);
    return names;
}

} // namespace strovane
