#pragma once
// Which numbered fixture frame a picture shows: one the program wrote, or
// one it put on the clipboard.

#include <QImage>

namespace strovane::test {

// The fixture number the picture shows; -1 for a null picture.
int frameNumberIn(const QImage& picture);

} // namespace strovane::test
