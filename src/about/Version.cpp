/*
 * Formats the version line under the about box's translation context, so translators find it with
 * that box.
 */
#include "about/Version.h"

#include <QCoreApplication>

namespace strovane {

QString versionLine(int major, int minor, int revision) {
    return QCoreApplication::translate("strovane::AboutBox", "Version %1.%2.0.%3")
        .arg(major)
        .arg(minor)
        .arg(revision);
}

} // namespace strovane
