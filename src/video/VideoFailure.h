#pragma once
// How a failure of the video component is told: the user sees which file
// failed and why.

#include <QString>
#include <exception>

namespace strovane {

// The text shown for a failure while working on the given file: the
// component's own text when it names the file already, else the file first.
QString videoFailureText(const QString& path, const std::exception& error);

} // namespace strovane
