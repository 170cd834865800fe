#pragma once
// Waiting, in the event loop, for what the program fills in later: the frame
// count label is written when the count pass over the file is in, which the
// window's thread never waits for.

#include <QString>

class QLabel;

namespace strovane::test {

// The label's text once it shows a count (or after 30 s, whatever it shows).
QString frameCountShown(const QLabel& label);

} // namespace strovane::test
