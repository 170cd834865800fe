// What the writer finds at the path decides what it may do: a missing path, a
// regular file or a link to one is replaced by a whole picture; a device
// node, a FIFO or a folder is refused and left as it was. Permission bits
// carry over from a replaced file, never the set-ID bits, never through a link.

#include "media/MediaError.h"
#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

void saveBmp(const FrameBits& frame, const fs::path& path) {
    ImageFile writer;
    writer.SaveBMP(frame, path.string());
}

std::string errorOf(const fs::path& path) {
    try {
        saveBmp(patternFrame(4, 3), path);
    } catch (const MediaError& error) {
        return error.what();
    }
    return "written";
}

mode_t modeOf(const fs::path& path, bool followLink = false) {
    struct stat info {};
    const int rc = followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    return rc == 0 ? info.st_mode : 0;
}

TEST(WriteTarget, SpecialFilesAreRefusedAndLeftAsTheyWere) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
    fs::create_symlink(dir / "folder", dir / "link-to-folder");
    // A copy of /dev/null's node: replacing it as root would have replaced the device.
    const bool device = ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        const char* name;
        const char* reason;
    };
    std::vector<Case> cases{{"fifo", "is not a regular file"},
                            {"link-to-fifo", "is not a regular file"},
                            {"link-to-folder", "Is a directory"}};
    if (device)
        cases.push_back({"null", "is not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.name;
        const mode_t before = modeOf(path);
        const std::string message = errorOf(path);
        EXPECT_EQ(message.rfind(path.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(modeOf(path), before);
    }
    EXPECT_TRUE(S_ISFIFO(modeOf(dir / "fifo")));
    if (device) {
        EXPECT_TRUE(S_ISCHR(modeOf(dir / "null")));
    }
    std::set<std::string> expected{"fifo", "folder", "link-to-fifo", "link-to-folder"};
    if (device)
        expected.insert("null");
    EXPECT_EQ(filesIn(dir.path()), expected) << "no temporary left";
}

TEST(WriteTarget, ReplacedFilesKeepTheirPermissionBitsOnlyAndLinksAreNotFollowed) {
    TempDir dir;
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const mode_t fresh = 0666 & ~mask;
    writeFile(dir / "program", "#!/bin/sh\n");
    ASSERT_EQ(::chmod((dir / "program").c_str(), 06755), 0);
    writeFile(dir / "plain", "old");
    ASSERT_EQ(::chmod((dir / "plain").c_str(), 0604), 0);
    fs::copy_file(dir / "program", dir / "setid");
    ASSERT_EQ(::chmod((dir / "setid").c_str(), 06755), 0);
    fs::create_symlink(dir / "program", dir / "link-to-program");
    fs::create_symlink(dir / "nowhere", dir / "dangling");

    const FrameBits frame = patternFrame(5, 4);
    for (const char* name : {"plain", "setid", "link-to-program", "dangling"})
        saveBmp(frame, dir / name);
    EXPECT_EQ(modeOf(dir / "plain") & 07777, 0604u);
    EXPECT_EQ(modeOf(dir / "setid") & 07777, 0755u) << "set-user-ID and set-group-ID dropped";
    for (const char* name : {"link-to-program", "dangling"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(S_ISREG(modeOf(dir / name))) << "the link itself is replaced";
        EXPECT_EQ(modeOf(dir / name) & 07777, fresh);
        EXPECT_TRUE(readWithImageMagick(dir / name, "bmp").rgb == toPicture(frame).rgb);
    }
    EXPECT_EQ(readFile(dir / "program"), "#!/bin/sh\n");
    EXPECT_EQ(modeOf(dir / "program") & 07777, 06755u);
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(filesIn(dir.path()),
              (std::set<std::string>{"dangling", "link-to-program", "plain", "program", "setid"}));
}

TEST(WriteTarget, AFileSizeLimitBelowThePictureIsAMessageNotASignal) {
    TempDir dir;
    writeFile(dir / "pic", "old");
    // 8 blocks of 512 bytes in dash's units: well below a 64x64 BMP (12 KiB).
    const CommandResult run =
        runCommand("sh -c 'ulimit -f 8; exec \"$0\" bmp 64 64 \"$1\"' " + shellQuote(STROVANE_IMAGE_HELPER) +
                   " " + shellQuote((dir / "pic").string()) + " 2>&1");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find((dir / "pic").string() + ": File too large"), std::string::npos) << run.output;
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"pic"});
    EXPECT_EQ(readFile(dir / "pic"), "old");
}

TEST(WriteTarget, WithoutUnnamedFilesANamedTemporaryIsUsedAndRemovedOnFailure) {
    // A file system without O_TMPFILE, as the preloaded shim makes every one.
    TempDir dir;
    fs::create_directory(dir / "full");
    writeFile(dir / "full" / "old.bmp", "old");
    const std::string shim =
        "STROVANE_NO_UNNAMED_FILES=1 LD_PRELOAD=" + shellQuote(STROVANE_ALLOCATION_SHIM) +
        " ASAN_OPTIONS=verify_asan_link_order=0 " + shellQuote(STROVANE_IMAGE_HELPER);
    for (const char* name : {"new.bmp", "old.bmp"}) {
        SCOPED_TRACE(name);
        const CommandResult run =
            runCommand(shim + " bmp 64 48 " + shellQuote((dir / "full" / name).string()) + " 2>&1");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(readWithImageMagick(dir / "full" / name, "bmp").rgb == toPicture(noiseFrame(64, 48)).rgb);
    }
    EXPECT_EQ(filesIn(dir / "full"), (std::set<std::string>{"new.bmp", "old.bmp"}));
    // A name the file system refuses fails only at the rename: the temporary
    // written by then goes too.
    const fs::path tooLong = dir / "full" / std::string(256, 'n');
    const CommandResult refused = runCommand(shim + " bmp 64 48 " + shellQuote(tooLong.string()) + " 2>&1");
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("File name too long"), std::string::npos) << refused.output;
    EXPECT_EQ(filesIn(dir / "full"), (std::set<std::string>{"new.bmp", "old.bmp"}));
}

} // namespace
