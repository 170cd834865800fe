// The writer pool's promises where timing would otherwise decide: writes are
// held at a gate the test opens, so which failure comes first in time, and
// what is under way when it does, are set by the test, not by the machine.

#include "ImageTestSupport.h"
#include "media/image/ImageFormats.h"
#include "media/pipeline/FrameWriterPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

using namespace strovane;
using namespace strovane::test;

namespace {

// Writes that wait for the test: a write to a path in `held` waits until
// open() is called. A path starting with "fail" throws after any wait;
// anything else is recorded as written.
class Gate {
public:
    explicit Gate(std::set<std::string> held) : m_held(std::move(held)) {}

    FrameWriterPool::WriteFunction writer() {
        return [this](const FrameBits&, const std::string& path, const ImageFormat&) {
            if (m_held.count(path) != 0) {
                std::unique_lock lock(m_mutex);
                m_opened.wait(lock, [this] { return m_open; });
            }
            if (path.rfind("fail", 0) == 0)
                throw MediaError(path, "refused by the test");
            std::lock_guard lock(m_mutex);
            m_written.insert(path);
        };
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    std::set<std::string> written() {
        std::lock_guard lock(m_mutex);
        return m_written;
    }

private:
    const std::set<std::string> m_held;
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
    std::set<std::string> m_written;
};

void waitUntil(const std::function<bool()>& done) {
    while (!done())
        std::this_thread::yield();
}

const ImageFormat& bmp() {
    return *findImageFormat("bmp");
}

TEST(WriterPoolOrder, TheEarlierFrameIsReportedWhenALaterOneFailsFirst) {
    Gate gate({"fail-slow"});
    FrameWriterPool pool(gate.writer(), 2, 4);
    ASSERT_TRUE(pool.submit(patternFrame(8, 8), "fail-slow", bmp()));
    ASSERT_TRUE(pool.submit(patternFrame(8, 8), "fail-fast", bmp()));
    waitUntil([&] { return pool.failed(); }); // the later frame has failed
    EXPECT_FALSE(pool.submit(patternFrame(8, 8), "after", bmp())) << "a run with a failure takes no more";
    gate.open();
    const FrameWriterPool::Run run = pool.drain();
    ASSERT_TRUE(run.firstError.has_value());
    EXPECT_EQ(run.firstError->path(), "fail-slow");
    EXPECT_EQ(run.written, 0);
}

TEST(WriterPoolOrder, FramesBeforeAFailureThatAreStillUnderWayAreWritten) {
    Gate gate({"first", "second"});
    FrameWriterPool pool(gate.writer(), 3, 4);
    ASSERT_TRUE(pool.submit(patternFrame(8, 8), "first", bmp()));
    ASSERT_TRUE(pool.submit(patternFrame(8, 8), "second", bmp()));
    ASSERT_TRUE(pool.submit(patternFrame(8, 8), "fail-third", bmp()));
    waitUntil([&] { return pool.failed(); });
    gate.open();
    const FrameWriterPool::Run run = pool.drain();
    ASSERT_TRUE(run.firstError.has_value());
    EXPECT_EQ(run.firstError->path(), "fail-third");
    EXPECT_EQ(run.written, 2);
    EXPECT_EQ(gate.written(), (std::set<std::string>{"first", "second"}));
}

TEST(WriterPoolBudget, FramesHeldNeverCostMoreThanTheBudget) {
    const FrameBits frame = patternFrame(64, 48);
    const std::size_t cost = FrameWriterPool::costOf(frame, bmp());
    ASSERT_GT(cost, frame.size()) << "the encoder's work area counts too";
    // Room for two frames' cost, though the count would allow sixteen.
    Gate gate({"Frame1", "Frame2"});
    FrameWriterPool pool(gate.writer(), 4, 16, 2 * cost + cost / 2);
    std::atomic<int> attempted = 0;
    std::thread submitter([&] {
        for (int k = 1; k <= 12; ++k) {
            attempted = k;
            ASSERT_TRUE(pool.submit(frame, "Frame" + std::to_string(k), bmp()));
        }
    });
    waitUntil([&] { return attempted >= 3 && pool.inFlight() == 2; });
    gate.open();
    submitter.join();
    const FrameWriterPool::Run run = pool.drain();
    EXPECT_EQ(run.written, 12);
    EXPECT_EQ(run.peakInFlight, 2);
    EXPECT_LE(run.peakBytesInFlight, pool.maxBytesInFlight());

    // A frame that costs more than the whole budget still goes, alone.
    Gate open({});
    FrameWriterPool tight(open.writer(), 2, 4, cost / 2);
    for (int k = 1; k <= 3; ++k)
        ASSERT_TRUE(tight.submit(frame, "Big" + std::to_string(k), bmp()));
    const FrameWriterPool::Run alone = tight.drain();
    EXPECT_EQ(alone.written, 3);
    EXPECT_EQ(alone.peakInFlight, 1);
}

TEST(WriterPoolBudget, JpegTwoThousandCountsItsWorkArea) {
    const FrameBits frame = patternFrame(64, 48);
    EXPECT_GT(FrameWriterPool::costOf(frame, *findImageFormat("j2k")),
              FrameWriterPool::costOf(frame, *findImageFormat("png")));
    EXPECT_EQ(FrameWriterPool::costOf(FrameBits(), bmp()), 0u);
}

// GIF and JPEG 2000 take the longest over a picture; at 4K, written one at a
// time, they left the other cores idle. Two fit the default budget, so the
// second is taken without waiting for the first (the hook would see a wait,
// and lets the first go so that the test ends either way).
TEST(WriterPoolBudget, TwoFourKPicturesOfTheSlowestFormatsAreWrittenAtOnce) {
    const FrameBits frame = FrameBits::allocate(3840, 2160);
    for (const char* name : {"gif", "j2k"}) {
        SCOPED_TRACE(name);
        const ImageFormat& format = *findImageFormat(name);
        Gate gate({"Frame1"});
        FrameWriterPool pool(gate.writer(), 2, 4);
        bool waited = false;
        pool.setWhileWaiting(
            [&] {
                waited = true;
                gate.open();
            },
            std::chrono::milliseconds(1));
        ASSERT_TRUE(pool.submit(frame, "Frame1", format));
        ASSERT_TRUE(pool.submit(frame, "Frame2", format));
        EXPECT_FALSE(waited) << "the second picture waited for the first";
        gate.open();
        const FrameWriterPool::Run run = pool.drain();
        EXPECT_EQ(run.written, 2);
        EXPECT_EQ(run.peakInFlight, 2);
        EXPECT_LE(run.peakBytesInFlight, pool.maxBytesInFlight());
    }
}

// Laying a frame over the background makes a second picture while it is
// written; a format that takes the alpha as it is needs none.
TEST(WriterPoolBudget, AFrameWithAlphaCountsItsCopyWithoutAlpha) {
    const FrameBits rgba = FrameBits::allocate(64, 48, PixelFormat::Rgba32);
    const std::size_t work = 64 * 48 * bmp().workBytesPerPixel;
    EXPECT_EQ(FrameWriterPool::costOf(rgba, bmp()), 2 * rgba.size() + work);
    const ImageFormat& tga = *findImageFormat("tga");
    // (whose work area grows with the fourth byte of each pixel)
    EXPECT_EQ(FrameWriterPool::costOf(rgba, tga), rgba.size() + 64 * 48 * tga.workBytesPerPixel * 4 / 3);
}

TEST(WriterPoolBudget, SixteenBitFramesCountAWorkAreaTwiceAsLarge) {
    // The encoders' buffers grow with the bytes of a pixel; a budget that
    // counted 8-bit work for 16-bit frames would let twice the memory in.
    const FrameBits shallow = FrameBits::allocate(64, 48);
    const FrameBits deep = FrameBits::allocate(64, 48, PixelFormat::Rgb48);
    for (const char* name : {"png", "tif"}) {
        SCOPED_TRACE(name);
        const ImageFormat& format = *findImageFormat(name);
        const std::size_t work = FrameWriterPool::costOf(shallow, format) - shallow.size();
        EXPECT_EQ(work, 64u * 48u * format.workBytesPerPixel);
        EXPECT_EQ(FrameWriterPool::costOf(deep, format) - deep.size(), 2 * work);
    }
}

TEST(WriterPoolWaiting, TheWaitingHookRunsWhileSubmitAndDrainWaitAndTheirWaitEndsAsBefore) {
    const FrameBits frame = patternFrame(8, 8);
    for (const bool inDrain : {false, true}) {
        SCOPED_TRACE(inDrain ? "drain" : "submit");
        Gate gate({"a"});
        FrameWriterPool pool(gate.writer(), 1, 1);
        int calls = 0;
        // The caller's own work between waits; here it lets the write through.
        pool.setWhileWaiting(
            [&] {
                if (++calls == 3)
                    gate.open();
            },
            std::chrono::milliseconds(1));
        ASSERT_TRUE(pool.submit(frame, "a", bmp()));
        if (!inDrain) {
            ASSERT_TRUE(pool.submit(frame, "b", bmp())) << "waits for room: one frame in flight at most";
        }
        const FrameWriterPool::Run run = pool.drain();
        EXPECT_GE(calls, 3);
        EXPECT_EQ(run.written, inDrain ? 1 : 2);
        EXPECT_FALSE(run.firstError);
    }
}

} // namespace
