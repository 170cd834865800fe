// The writer's promise: a complete picture at the path, or the path as it was
// and no stray temporary, with an error naming the path and the reason.

#include "media/MediaError.h"
#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// Gathers the name of every registered image format, so that the tests built on it repeat their
// checks once per format.
std::vector<std::string> allFormats() {
    std::vector<std::string> names;
    for (const ImageFormat& format : imageFormats())
        names.emplace_back(format.name);
    return names;
}
// Filled once during static initialisation, before any test runs.
const std::vector<std::string> WrittenFormats = allFormats();

// ASSERT_NE in a void helper returns from this helper only, not from the test. An unknown format
// name records a failure and writes nothing, and errorOf then also reports that no MediaError was
// thrown.
void save(const std::string& formatName, const FrameBits& frame, const fs::path& path) {
    const ImageFormat* format = findImageFormat(formatName);
    ASSERT_NE(format, nullptr);
    // A default-constructed writer; the format's save member is called on it through a pointer to
    // member.
    ImageFile writer;
    (writer.*format->save)(frame, path.string());
}

// The message of the MediaError that `write` throws; fails the test if none.
template <typename Write> std::string errorOf(Write write) {
    // Only MediaError is caught here; any other exception propagates and fails the test on its
    // own.
    try {
        write();
    } catch (const MediaError& error) {
        return error.what();
    }
    // Reached only when write returns normally. The empty message it returns also makes every find
    // in the caller fail.
    ADD_FAILURE() << "no MediaError";
    return {};
}

// unshare -rm makes a user and a mount namespace without root. Exit code 0 means the full-disk
// test can mount its own tmpfs.
bool namespacesWork() {
    return runCommand("unshare -rm true 2>/dev/null").exitCode == 0;
}

} // namespace

// For every format, both a name that does not exist and an existing file are tried. The existing
// file must keep its old content, and no new or temporary file may appear.
TEST(SafeWrite, EmptyFrameWritesNothingAndSaysThereIsNoPicture) {
    TempDir dir;
    writeFile(dir / "kept.png", "old");
    for (const std::string& format : WrittenFormats) {
        SCOPED_TRACE(format);
        for (const char* name : {"new.pic", "kept.png"}) {
            const fs::path path = dir / name;
            const std::string message = errorOf([&] { save(format, FrameBits{}, path); });
            EXPECT_NE(message.find(path.string()), std::string::npos) << message;
            EXPECT_NE(message.find("no picture"), std::string::npos) << message;
        }
    }
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"kept.png"});
    EXPECT_EQ(readFile(dir / "kept.png"), "old");
}

TEST(SafeWrite, ReplacesAnExistingFileWithACompleteOneKeepingItsMode) {
    TempDir dir;
    const fs::path path = dir / "shot.bmp";
    // The old content, 100000 bytes, is far longer than a 9x4 PNG, so any of it still left would
    // change what is read back.
    writeFile(path, std::string(100000, 'x'));
    // The mode is set to 0640 here so that the check at the end shows it carried over to the
    // replacement.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const FrameBits frame = patternFrame(9, 4);
    save("png", frame, path); // PNG data under a .bmp name, as the save dialog allows
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"shot.bmp"});
    // The file is read as PNG: the format written decides the content, not the extension in the
    // name.
    EXPECT_TRUE(readWithImageMagick(path, "png").rgb == toPicture(frame).rgb);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The accepted names hold spaces, printf-like sequences, a backslash and colons, non-ASCII text,
// no extension and a leading dash. The last one is 255 bytes long, which Linux file systems
// commonly allow.
TEST(SafeWrite, WritesAnyNameAsGivenOrSaysWhyNot) {
    TempDir dir;
    const FrameBits frame = patternFrame(3, 2);
    for (const std::string& name :
         {std::string("Frame 12.bmp"), std::string("100%d %s.bmp"), std::string("C:\\clip: take 2.bmp"),
          std::string("Ünïcødé 写真 🎞.bmp"), std::string("no extension"),
          std::string("-leading dash"), std::string(255, 'n')}) {
        SCOPED_TRACE(name);
        save("bmp", frame, dir / name);
        EXPECT_TRUE(fs::is_regular_file(dir / name));
        EXPECT_TRUE(readWithImageMagick(dir / name, "bmp").rgb == toPicture(frame).rgb);
        // Each file is removed after its check, so the emptiness check after the loop catches any
        // stray temporary.
        fs::remove(dir / name);
    }
    EXPECT_TRUE(filesIn(dir.path()).empty());

    struct Refused {
        fs::path path;
        const char* reason;
    };
    fs::create_directory(dir / "folder");
    // Each case gives the reason the message must contain: a 256-byte name, a missing parent
    // folder, a folder, a folder path ending in a slash, and an empty path.
    for (const Refused& r : {Refused{dir / std::string(256, 'n'), "File name too long"},
                             Refused{dir / "missing" / "a.bmp", "No such file or directory"},
                             Refused{dir / "folder", "Is a directory"},
                             Refused{dir / "folder" / "", "Is a directory"}, Refused{"", "no file name"}}) {
        SCOPED_TRACE(r.path.string());
        const std::string message = errorOf([&] { save("bmp", frame, r.path); });
        EXPECT_NE(message.find(r.reason), std::string::npos) << message;
        // rfind(..., 0) == 0 means the message starts with the path; for the empty path this holds
        // trivially.
        EXPECT_EQ(message.rfind(r.path.string(), 0), 0u) << message;
    }
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// In the script, $1 is the mount point, $2 the helper and $3 the format. The mount fails with exit
// 99, and the final echo makes the script itself exit 0.
TEST(SafeWrite, FullDiskLeavesTheOldFileAndNoTemporary) {
    if (!namespacesWork())
        GTEST_SKIP() << "this machine cannot create user and mount namespaces (unshare -rm)";
    TempDir dir;
    fs::create_directory(dir / "disk");
    // A 64 KiB file system inside a private mount namespace; what is left on
    // it after the failed write is listed from inside, before it vanishes.
    const std::string script = R"sh(mount -t tmpfs -o size=64k none "$1" || exit 99
printf old > "$1/pic"
"$2" "$3" 512 512 "$1/pic" 2>&1
echo "rc=$?"
echo "files=$(ls -A "$1")"
echo "content=$(cat "$1/pic")")sh";
    for (const std::string& format : WrittenFormats) {
        SCOPED_TRACE(format);
        // The word "sh" after the script becomes $0, so the folder, helper and format land in $1,
        // $2 and $3.
        const CommandResult run = runCommand("unshare -rm sh -c " + shellQuote(script) + " sh " +
                                             shellQuote((dir / "disk").string()) + " " +
                                             shellQuote(STROVANE_IMAGE_HELPER) + " " + format);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find((dir / "disk" / "pic").string() + ": No space left on device"),
                  std::string::npos)
            << run.output;
        // rc=1 is the helper's exit code. The listing must show only pic, and it must still hold
        // "old".
        EXPECT_NE(run.output.find("rc=1\nfiles=pic\ncontent=old\n"), std::string::npos) << run.output;
    }
}

TEST(SafeWrite, ReadOnlyFolderLeavesTheOldFileAndSaysPermissionDenied) {
    TempDir dir;
    const fs::path folder = dir / "readonly";
    fs::create_directory(folder);
    writeFile(folder / "pic", "old");
    std::string asOtherUser;
    if (::geteuid() == 0) {
        // Root ignores file modes, so the writer runs as nobody; it gets a
        // copy of the helper it can surely reach.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        fs::copy_file(STROVANE_IMAGE_HELPER, dir / "helper");
        ASSERT_EQ(::chmod((dir / "helper").c_str(), 0755), 0);
        asOtherUser =
            "setpriv --reuid=65534 --regid=65534 --clear-groups " + shellQuote((dir / "helper").string());
    } else {
        asOtherUser = shellQuote(STROVANE_IMAGE_HELPER);
    }
    // As root, 0755 on a root-owned folder already denies writes to nobody; any other user has to
    // drop their own write bit as well, with 0555.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    for (const std::string& format : WrittenFormats) {
        SCOPED_TRACE(format);
        const CommandResult run = runCommand(asOtherUser + " " + format + " 64 48 " +
                                             shellQuote((folder / "pic").string()) + " 2>&1");
        // Exit code 1 is the helper's failure status, with the reason printed on its merged
        // stderr.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find((folder / "pic").string() + ": Permission denied"), std::string::npos)
            << run.output;
    }
    EXPECT_EQ(filesIn(folder), std::set<std::string>{"pic"});
    EXPECT_EQ(readFile(folder / "pic"), "old");
    ::chmod(folder.c_str(), 0755);
}
