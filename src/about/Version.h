#pragma once

#include <QString>

namespace strovane {

// "Version 2.5.0.17" for major 2, minor 5, revision 17: four parts, the third
// always 0, plain decimal without padding.
QString versionLine(int major, int minor, int revision);

} // namespace strovane
