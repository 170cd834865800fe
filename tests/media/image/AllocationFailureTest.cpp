// Memory running out inside the picture libraries: every heap allocation of a
// write fails in turn, in a helper process with the failing allocator in
// LD_PRELOAD. Each write must end in a complete file or in a message naming
// the path; a double free or a write through a null pointer kills the helper.

#include "ImageTestSupport.h"
#include "media/image/ImageFormats.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::test;

namespace {

class AllocationFailure : public ::testing::TestWithParam<std::string> {};

TEST_P(AllocationFailure, EveryFailedAllocationEndsInAMessageOrAWholePicture) {
    TempDir dir;
    // The sanitizers' runtime must come first among the libraries; the shim
    // then hands its allocations on to it. libtiff (in TIFFClose's flush),
    // libimagequant, its OpenMP runtime (at a thread it cannot start) and
    // OpenJPEG crash inside themselves when one of their own allocations
    // fails, whoever calls them: theirs are spared, as are the dynamic
    // loader's and the C library's own (a new thread's attributes, which the
    // sanitizers' runtime cannot do without). Everything our side and the
    // other libraries allocate is failed in turn.
    const CommandResult run = runCommand(
        "STROVANE_SPARED_LIBRARIES=libtiff:libimagequant:libgomp:libopenjp2:ld-linux:libc.so LD_PRELOAD=" +
        shellQuote(STROVANE_ALLOCATION_SHIM) + " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 " +
        shellQuote(STROVANE_ALLOCATION_HELPER) + " " + GetParam() + " 256 256 " +
        shellQuote(dir.path().string()) + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("allocations failed in turn"), std::string::npos) << run.output;
}

std::vector<std::string> allFormats() {
    std::vector<std::string> names;
    for (const ImageFormat& format : imageFormats())
        names.emplace_back(format.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Formats, AllocationFailure, ::testing::ValuesIn(allFormats()),
                         [](const auto& p) { return p.param; });

} // namespace
