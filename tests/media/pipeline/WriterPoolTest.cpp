// The writer pool on its own: each frame lands once at its path with the
// bytes a one-at-a-time write gives, the first failure in frame order is the
// one reported whatever the timing, and frames held never pass the bound.

#include "ImageTestSupport.h"
#include "media/image/ImageFormats.h"
#include "media/pipeline/FrameWriterPool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// Distinct content per frame, so a file holding another frame's picture shows.
FrameBits numberedFrame(int k) {
    return noiseFrame(48 + k % 5, 32, static_cast<std::uint32_t>(k));
}

struct PoolShape {
    int workers;
    int maxInFlight;
};

class WriterPool : public ::testing::TestWithParam<PoolShape> {};

TEST_P(WriterPool, WritesEachFrameOnceAsAOneAtATimeWriteWouldWithinTheBound) {
    const auto [workers, bound] = GetParam();
    TempDir dir;
    fs::create_directory(dir / "pool");
    fs::create_directory(dir / "serial");
    const ImageFormat& png = *findImageFormat("png");
    FrameWriterPool pool(workers, bound);
    ImageFile serial;
    constexpr int Frames = 40;
    for (int k = 1; k <= Frames; ++k) {
        const std::string name = "Frame" + std::to_string(k) + ".png";
        (serial.*png.save)(numberedFrame(k), (dir / "serial" / name).string());
        ASSERT_TRUE(pool.submit(numberedFrame(k), (dir / "pool" / name).string(), png));
        EXPECT_LE(pool.inFlight(), bound);
    }
    const FrameWriterPool::Run run = pool.drain();
    EXPECT_FALSE(run.firstError.has_value());
    EXPECT_EQ(run.written, Frames);
    EXPECT_GE(run.peakInFlight, 1);
    EXPECT_LE(run.peakInFlight, bound);
    EXPECT_EQ(pool.inFlight(), 0);
    ASSERT_EQ(filesIn(dir / "pool"), filesIn(dir / "serial")); // no temporaries, nothing missing
    for (const std::string& name : filesIn(dir / "serial"))
        EXPECT_EQ(readFile(dir / "pool" / name), readFile(dir / "serial" / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, WriterPool,
                         ::testing::Values(PoolShape{1, 1}, PoolShape{2, 3}, PoolShape{4, 2},
                                           PoolShape{3, 16}),
                         [](const auto& p) {
                             return std::to_string(p.param.workers) + "workers_" +
                                    std::to_string(p.param.maxInFlight) + "held";
                         });

TEST(WriterPoolFailure, TheEarliestFrameIsReportedAndNothingAfterItStarts) {
    // Every frame from the ninth on fails. With several workers a later one
    // often fails first; the report must not depend on which came first.
    for (const int workers : {1, 2, 4}) {
        TempDir dir;
        constexpr int Bound = 3;
        FrameWriterPool pool(workers, Bound);
        const ImageFormat& bmp = *findImageFormat("bmp");
        constexpr int FirstBad = 9;
        int accepted = 0;
        for (int k = 1; k <= 200; ++k) {
            const fs::path folder = k >= FirstBad ? dir / "missing" : dir.path();
            if (!pool.submit(numberedFrame(k), (folder / ("Frame" + std::to_string(k) + ".bmp")).string(),
                             bmp))
                break;
            accepted = k;
        }
        const FrameWriterPool::Run run = pool.drain();
        ASSERT_TRUE(run.firstError.has_value()) << workers << " workers";
        EXPECT_EQ(run.firstError->path(), (dir / "missing" / "Frame9.bmp").string());
        EXPECT_NE(std::string(run.firstError->what()).find("No such file or directory"), std::string::npos)
            << run.firstError->what();
        // Once a write has failed no frame is taken: at most the bound was held then.
        EXPECT_LE(accepted, FirstBad + Bound - 1);
        std::set<std::string> expected;
        for (int k = 1; k < FirstBad; ++k)
            expected.insert("Frame" + std::to_string(k) + ".bmp");
        EXPECT_EQ(filesIn(dir.path()), expected); // no temporaries either
        EXPECT_EQ(run.written, FirstBad - 1);

        // drain() ended the run: the pool takes a new one.
        EXPECT_FALSE(pool.failed());
        ASSERT_TRUE(pool.submit(numberedFrame(1), (dir / "again.bmp").string(), bmp));
        const FrameWriterPool::Run again = pool.drain();
        EXPECT_FALSE(again.firstError.has_value());
        EXPECT_EQ(again.written, 1);
    }
}

TEST(WriterPoolFailure, AnEmptyFrameIsAFailureNamingItsPath) {
    TempDir dir;
    FrameWriterPool pool(2, 2);
    const ImageFormat& tga = *findImageFormat("tga");
    ASSERT_TRUE(pool.submit(numberedFrame(1), (dir / "a.tga").string(), tga));
    ASSERT_TRUE(pool.submit(FrameBits(), (dir / "b.tga").string(), tga));
    const FrameWriterPool::Run run = pool.drain();
    ASSERT_TRUE(run.firstError.has_value());
    EXPECT_EQ(run.firstError->path(), (dir / "b.tga").string());
    EXPECT_TRUE(fs::exists(dir / "a.tga"));
    EXPECT_FALSE(fs::exists(dir / "b.tga"));
}

TEST(WriterPoolLifetime, DestroyingThePoolMidRunLeavesOnlyCompleteFiles) {
    TempDir dir;
    const ImageFormat& png = *findImageFormat("png");
    {
        FrameWriterPool pool(2, 8);
        for (int k = 1; k <= 8; ++k)
            ASSERT_TRUE(pool.submit(noiseFrame(640, 480, static_cast<std::uint32_t>(k)),
                                    (dir / ("Frame" + std::to_string(k) + ".png")).string(), png));
    } // abandons what has not started
    for (const std::string& name : filesIn(dir.path())) {
        ASSERT_EQ(name.rfind(".strovane-", 0), std::string::npos) << name;
        const int k = std::stoi(name.substr(5));
        EXPECT_EQ(readWithImageMagick(dir / name, "png").rgb,
                  toPicture(noiseFrame(640, 480, static_cast<std::uint32_t>(k))).rgb)
            << name;
    }
}

} // namespace
