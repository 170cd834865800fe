#include "about/Version.h"

namespace strovane {

QString VersionLine(int major, int minor, int revision) {
    return QStringLiteral("Version %1.%2.0.%3").arg(major).arg(minor).arg(revision);
}

} // namespace strovane
