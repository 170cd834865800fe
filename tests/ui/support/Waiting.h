#pragma once
// Waiting, in the event loop, for what the program fills in later: the frame
// count label is written when the count pass over the file is in, and the
// frames the user steps to are decoded on a thread of their own; the
// window's thread waits for neither.

#include <QString>

class QLabel;

namespace strovane {
class Preview;
}

namespace strovane::test {

// True once the frames the user asked for (steps, Go to, the slider) are
// drawn; false after 30 s.
bool navigationSettled(const Preview& preview);

// The label's text once it shows a count (or after 30 s, whatever it shows).
QString frameCountShown(const QLabel& label);

} // namespace strovane::test
