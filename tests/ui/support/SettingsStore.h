#pragma once
// The temporary settings store of the widget tests (set up by the test main):
// emptied per test, and read back byte for byte to prove it untouched.

#include <QByteArray>

namespace strovane::test {

// Removes every stored setting, machine root and user overlay alike.
void resetSettingsStore();

// Puts a plain file where each folder of the store would be, so that no
// setting can be written, by root either, whom folder modes do not stop.
// resetSettingsStore undoes it.
void blockSettingsStore();

// Every file of the store with its contents, in a stable order.
QByteArray settingsStoreSnapshot();

} // namespace strovane::test
