// Runs one settings call in a process of its own, so tests can check what the
// next process reads and what another user may do.
//
//   registry_probe get SECTION NAME DEFAULT   prints the answer
//   registry_probe save SECTION NAME VALUE    exits 0 when written, 1 when not
//   registry_probe open SECTION all|read      prints RegOpenKeyExA's answer
//   registry_probe settings FORMAT INTERVAL FOLDER
//       saves the program's three settings; prints "saved", or the file that
//       did not take them and the reason, on two lines
//   registry_probe alternate SECTION NAME STOPFILE
//       saves a 10- and a 200-character text in turn until STOPFILE exists
//   registry_probe readmany SECTION NAME COUNT
//       reads COUNT times; prints each answer that is neither of those texts
// All under HKEY_LOCAL_MACHINE.

#include "settings/CRegister.h"
#include "settings/StoredSettings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace strovane;
using namespace strovane::registry;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: registry_probe get|save|open SECTION NAME VALUE\n");
        return 2;
    }
    const std::string command = argv[1];
    CRegister reg;
    const std::string shortText = "ten chars!";
    const std::string longText(200, 'L');
    if (command == "alternate") {
        for (long n = 0; ::access(argv[4], F_OK) != 0; ++n)
            if (!reg.REGSaveSetting(HKEY_LOCAL_MACHINE, argv[2], argv[3], n % 2 == 0 ? longText : shortText))
                return 1;
        return 0;
    }
    if (command == "readmany") {
        for (long n = std::atol(argv[4]); n > 0; --n) {
            const std::string answer = reg.REGGetSetting(HKEY_LOCAL_MACHINE, argv[2], argv[3], "DEFAULT");
            if (answer != shortText && answer != longText)
                std::printf("[%s]\n", answer.c_str());
        }
        return 0;
    }
    if (command == "settings") {
        const SettingsSaveResult result = saveStoredSettings({argv[2], argv[3], argv[4]});
        if (result.saved)
            std::printf("saved");
        else
            std::printf("%s\n%s", result.file.c_str(), result.reason.c_str());
        return 0;
    }
    if (command == "get") {
        const std::string answer = reg.REGGetSetting(HKEY_LOCAL_MACHINE, argv[2], argv[3], argv[4]);
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        return 0;
    }
    if (command == "save")
        return reg.REGSaveSetting(HKEY_LOCAL_MACHINE, argv[2], argv[3], argv[4]) ? 0 : 1;
    if (command == "open") {
        HKEY key = 0;
        const REGSAM access = std::string(argv[3]) == "all" ? KEY_ALL_ACCESS : KEY_READ;
        // The same section text as the other commands, trimmed as CRegister would.
        const char* path = argv[2][0] == '\\' ? argv[2] + 1 : argv[2];
        const LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, &key);
        if (rc == ERROR_SUCCESS)
            RegCloseKey(key);
        std::printf("%d", static_cast<int>(rc));
        return 0;
    }
    std::fprintf(stderr, "registry_probe: unknown command %s\n", command.c_str());
    return 2;
}
