// The three stored settings mirror OutFormat, TimeInterval and OutPath.

#include "app/frmmain.h"

#include "settings/StoredSettings.h"

namespace strovane {

void frmmain::LoadSettings() {
    const StoredSettings stored = LoadStoredSettings();
    OutFormat = QString::fromStdString(stored.OutFormat);
    TimeInterval = QString::fromStdString(stored.TimeInterval);
    OutPath = QString::fromStdString(stored.OutPath);
}

void frmmain::SaveSettings() {
    SaveStoredSettings({OutFormat.toStdString(), TimeInterval.toStdString(), OutPath.toStdString()});
}

} // namespace strovane
