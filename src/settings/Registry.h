#pragma once
// A stand-in for the system registry, shaped like the platform's 8-bit
// functions so that code written against those reads the same here: the same
// names, arguments, answers (0 success, 2 not found, 5 access denied, ...) and
// access masks. Texts are UTF-8 bytes.
//
// Each root is kept as one text file (see RegistryText.h), read afresh by every
// call and replaced atomically by every change, so several processes can share
// it. HKEY_LOCAL_MACHINE lives in $STROVANE_REGISTRY_DIR, else
// /var/lib/strovane/registry; a user who may not write there gets a per-user
// overlay in $XDG_CONFIG_HOME/strovane/registry (default
// ~/.config/strovane/registry) that takes the writes and is read first.
// HKEY_CURRENT_USER lives in that per-user folder.

#include <cstdint>

namespace strovane::registry {

using HKEY = std::uint32_t;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using REGSAM = DWORD;
using BYTE = unsigned char;

inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_WRITE_FAULT = 29;
inline constexpr LONG ERROR_READ_FAULT = 30;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_KEY_DELETED = 1018;
inline constexpr LONG ERROR_NO_SYSTEM_RESOURCES = 1450; // the root would outgrow what a load accepts

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr REGSAM KEY_READ = 0x20019;

inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;

inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// A path may hold several key names separated by "\"; an empty name in it
// (a leading, doubled or trailing "\") answers ERROR_BAD_PATHNAME. A null or
// empty path means the key hKey itself.

LONG RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult);

// Opens the key, creating every missing key along the path first.
LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, DWORD Reserved, char* lpClass, DWORD dwOptions,
                     REGSAM samDesired, const void* lpSecurityAttributes, HKEY* phkResult,
                     DWORD* lpdwDisposition);

// With lpData null it reports the data's size in *lpcbData; otherwise *lpcbData
// is the buffer's size, and a buffer too small answers ERROR_MORE_DATA. A null
// or empty name means the default value.
LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData);

// A REG_SZ whose data does not end in NUL is stored with one added, so the
// stored size counts the terminator; empty data is stored empty.
LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);

LONG RegDeleteValueA(HKEY hKey, const char* lpValueName);

// The key must have no subkeys, as on the platform.
LONG RegDeleteKeyA(HKEY hKey, const char* lpSubKey);

// Opens with the most rights this user has: never refused for lack of write rights.
LONG RegOpenKeyA(HKEY hKey, const char* lpSubKey, HKEY* phkResult);

// Subkeys in the order they were created. A name that does not fit cchName
// bytes with its NUL answers ERROR_MORE_DATA; past the last, ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD cchName);

LONG RegCloseKey(HKEY hKey);

} // namespace strovane::registry
