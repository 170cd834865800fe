#pragma once
// The exact frame count takes a pass over the whole file, which the window's
// thread never waits for. This hands the count to the window's thread once
// the pass is in.

#include <functional>

class QObject;

namespace strovane {

class VideoFile;

// Runs take(count) on the application's thread once file's frame count is
// known (posted, also when it is known already), as long as receiver still
// lives then. take itself checks that the count is still for what it shows.
void postFrameCountWhenKnown(VideoFile& file, QObject& receiver, std::function<void(int)> take);

} // namespace strovane
