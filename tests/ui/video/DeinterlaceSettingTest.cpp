// The window's deinterlacing setting: Ctrl+D and the preview's menu switch
// the pictures of an interlaced video between the frames as stored and
// deinterlaced ones, on the frame the user is on; the setting is kept
// between runs and reaches "Extract all frames".

#include "VideoWindow.h"

#include "app/DeinterlaceToggle.h"
#include "media/video/VideoFile.h"
#include "settings/StoredSettings.h"
#include "support/Waiting.h"

#include <QAction>
#include <QSlider>

namespace strovane {
namespace {

using test::Fixture;

// Frame k of the video, made as options asks.
FrameBits frameOf(Fixture kind, int k, bool deinterlace) {
    VideoFile video;
    PictureOptions options;
    options.deinterlace = deinterlace;
    video.SetPictureOptions(options);
    video.Open(test::fixtureVideo(kind).string());
    video.SeekFrame(k);
    return video.GetFrameBits();
}

class DeinterlaceSettingTest : public test::VideoWindowTest {
protected:
    void SetUp() override {
        VideoWindowTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        w.positionSlider->setFocus();
        QTest::keyClick(w.positionSlider, static_cast<Qt::Key>(key), modifiers);
        ASSERT_TRUE(test::navigationSettled(w.preview()));
    }
    QAction& action() { return *w.deinterlaceToggle().action(); }
};

TEST_F(DeinterlaceSettingTest, CtrlDSwitchesThePictureOfTheFrameOnScreen) {
    const Fixture video = Fixture::InterlacedH264;
    const FrameBits woven = frameOf(video, 5, false), smooth = frameOf(video, 5, true);
    ASSERT_FALSE(test::samePixels(woven, smooth)) << "the fixture's frame 5 does not comb";

    open(video);
    EXPECT_FALSE(action().isChecked()) << "off by default";
    for (int step = 0; step < 4; ++step)
        key(Qt::Key_Period);
    ASSERT_EQ(w.preview().currentFrameNumber(), 5);
    EXPECT_TRUE(test::samePixels(w.preview().currentFrame(), woven));

    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(action().isChecked());
    EXPECT_EQ(w.preview().currentFrameNumber(), 5) << "the frame on screen stays the one the user is on";
    EXPECT_TRUE(test::samePixels(w.preview().currentFrame(), smooth));
    // Steps go on deinterlaced, from that frame.
    key(Qt::Key_Period);
    EXPECT_TRUE(test::samePixels(w.preview().currentFrame(), frameOf(video, 6, true)));

    // The preview's menu holds the same switch.
    EXPECT_TRUE(w.videoView->actions().contains(&action()));
    EXPECT_EQ(w.videoView->contextMenuPolicy(), Qt::ActionsContextMenu);
    action().trigger();
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    EXPECT_FALSE(action().isChecked());
    EXPECT_EQ(w.preview().currentFrameNumber(), 6);
    EXPECT_TRUE(test::samePixels(w.preview().currentFrame(), frameOf(video, 6, false)));
}

TEST_F(DeinterlaceSettingTest, TheSettingIsKeptBetweenRuns) {
    action().trigger();
    ASSERT_FALSE(w.outputOptions().saveSettings().has_value());
    EXPECT_EQ(loadStoredSettings().deinterlace, "1");

    // The next run starts with it on, and the first frame is deinterlaced.
    test::ProgramFolder nextFolder;
    test::ScriptedDesktop nextDesktop{nextFolder.path()};
    MainWindow next{nextDesktop};
    ASSERT_TRUE(next.start());
    EXPECT_TRUE(next.deinterlaceToggle().action()->isChecked());
    nextDesktop.fileAnswers.push_back(FileDialogAnswer{pathOf(Fixture::InterlacedH264), 1});
    QTest::mouseClick(next.browseVideoButton, Qt::LeftButton);
    ASSERT_TRUE(next.preview().videoOpen());
    EXPECT_TRUE(test::samePixels(next.preview().currentFrame(), frameOf(Fixture::InterlacedH264, 1, true)));
}

} // namespace
} // namespace strovane
