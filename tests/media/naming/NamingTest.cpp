#include "media/naming/FrameNaming.h"
#include "media/naming/ProgressText.h"

#include <cstdint>
#include <gtest/gtest.h>

using namespace strovane::naming;

namespace {

struct FrameNameCase {
    const char* folder;
    const char* video;
    int frame;
    const char* extension;
    RootFolder root;
    const char* subfolder;
    const char* file;
};

TEST(FrameNaming, SubfolderAndFrameFileNames) {
    const FrameNameCase cases[] = {
        {"/pics", "/videos/holiday.avi", 37, ".png", RootFolder::AsTyped, "/pics/holiday",
         "/pics/holiday/Frame37.png"},
        // The same base name from another folder shares the subfolder.
        {"/pics", "/other/holiday.mpg", 37, ".png", RootFolder::AsTyped, "/pics/holiday",
         "/pics/holiday/Frame37.png"},
        {"/pics", "/videos/my.clip.mpeg", 1, ".jpeg", RootFolder::AsTyped, "/pics/my.clip",
         "/pics/my.clip/Frame1.jpeg"},
        {"/pics", "/videos/clip", 10, ".bmp", RootFolder::AsTyped, "/pics/clip", "/pics/clip/Frame10.bmp"},
        {"/pics/", "/v/a.avi", 2, ".ras", RootFolder::AsTyped, "/pics//a", "/pics//a/Frame2.ras"},
        {"/home/åsa/bilder", "/v/sommar på ön.avi", 5, ".tga", RootFolder::AsTyped,
         "/home/åsa/bilder/sommar på ön", "/home/åsa/bilder/sommar på ön/Frame5.tga"},
        // The root folder: extraction keeps the text, play-and-save trims it in the file name only.
        {"/", "/v/holiday.avi", 37, ".png", RootFolder::AsTyped, "//holiday", "//holiday/Frame37.png"},
        {"/", "/v/holiday.avi", 37, ".png", RootFolder::TrimmedForPlayAndSave, "//holiday",
         "/holiday/Frame37.png"},
        // No other text is trimmed.
        {"/pics/", "/v/a.avi", 3, ".bmp", RootFolder::TrimmedForPlayAndSave, "/pics//a",
         "/pics//a/Frame3.bmp"},
        {"//", "/v/a.avi", 3, ".bmp", RootFolder::TrimmedForPlayAndSave, "///a", "///a/Frame3.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.video);
        EXPECT_EQ(outputSubfolder(c.folder, c.video), c.subfolder);
        EXPECT_EQ(frameFileName(c.folder, c.video, c.frame, c.extension, c.root), c.file);
    }
}

TEST(FrameNaming, ProposedSaveName) {
    const struct {
        const char* video;
        int frame;
        const char* proposal;
    } cases[] = {
        {"/videos/holiday.avi", 37, "/videos/holiday Frame37"},
        {"/videos/clip.mpeg", 37, "/videos/clip. Frame37"}, // five-letter extension: one letter stays
        {"/videos/clip", 2, "/videos/ Frame2"},             // no extension: four letters of the name go
        {"/v/å.avi", 1, "/v/å Frame1"},                     // characters, not bytes
        {"a.b", 3, " Frame3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposedSaveName(c.video, c.frame), c.proposal) << c.video;
}

TEST(ProgressText, ProgressTellsFramesDoneOfTheTotalAndTheTimeLeftAtThePaceSoFar) {
    const struct {
        std::int64_t done, total, elapsedMs;
        const char* text;
    } cases[] = {
        {0, 300, 5000, "0 of 300"},                 // nothing to judge the pace by
        {10, 300, 400, "10 of 300"},                // too early to judge
        {100, 300, 10000, "100 of 300, 0:20 left"}, // 200 more at 10 per second
        {299, 300, 29900, "299 of 300, 0:01 left"}, // a frame left is never "0:00"
        {1, 300, 1001, "1 of 300, 5:00 left"},      // 299 * 1.001 s, rounded up
        {1000, 108000, 60000, "1000 of 108000, 1:47:00 left"},
        {300, 300, 30000, "300 of 300"}, // done
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressText(c.done, c.total, c.elapsedMs), c.text);
}

} // namespace
