#pragma once
// Fixture videos whose pictures change in known places, for the selections
// by content (extract --scenes, --skip-duplicates): made by the ffmpeg tool
// through fixtureVideo like the others.

#include <string>
#include <vector>

namespace strovane::test {

// The ffmpeg arguments (inputs to codec) that make the ScenesMp4 fixture, or
// ScenesNoisyMp4 with noise: shots of the tool's test sources, spliced.
std::string scenesFixtureArguments(bool noisy);
// The first frame of each shot of ScenesMp4 (from 1): frame 1, then each cut.
std::vector<int> sceneStarts();

// The same for DuplicatesMp4: a still picture, a small square moving over
// it, the still again, another still.
std::string duplicatesFixtureArguments();
// The frames of DuplicatesMp4 that are no repeat of the frame before.
std::vector<int> changedFrames();

} // namespace strovane::test
