#pragma once
// A small stateless class over the registry: each call opens the key it needs,
// does its work and closes it again. Registry failures never raise: a read
// answers its default, a write or delete answers false.

#include "settings/Registry.h"

#include <string>
#include <vector>

namespace strovane {

class CRegister {
public:
    // An empty sKey deletes the key sSection itself (the path is used as given);
    // "*" deletes the key's default value; any other text names a value.
    bool REGDeleteSetting(registry::HKEY regHKEY, const std::string& sSection, const std::string& sKey);

    // The stored text, or sDefault when the key or value is missing, empty or
    // unreadable. "*" reads the key's default value.
    std::string REGGetSetting(registry::HKEY regHKEY, const std::string& sSection, const std::string& sKey,
                              const std::string& sDefault);

    // Creates the key path as needed; true when the value was written.
    bool REGSaveSetting(registry::HKEY regHKEY, const std::string& sSection, const std::string& sKey,
                        const std::string& sValue);

    // The names of the subkeys of strPath below hKey, in creation order; the
    // listing stops at the first name longer than 254 bytes.
    std::vector<std::string> GetAllKeys(const registry::HKEY& hKey, const std::string& strPath);

private:
    friend class CRegisterPeer; // lets the tests reach the path trimming

    // One leading and one trailing "\" go; inner ones stay.
    static std::string REGTrimPath(std::string path);
};

} // namespace strovane
