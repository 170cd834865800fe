#pragma once
// The main window loaded as at start-up, with helpers to open a video the way
// the user does (the input Browse button and a scripted file dialog) and to
// tell which fixture frame the preview shows.

#include "app/MainWindow.h"
#include "app/OutputOptions.h"
#include "export/Exports.h"
#include "support/Fixtures.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"
#include "video/Preview.h"
#include "video/VideoView.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

// Readable failure output for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace strovane::test {

class VideoWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettingsStore();
        ASSERT_TRUE(w.start());
        w.show();
    }

    static QString pathOf(Fixture kind) { return QString::fromStdString(fixtureVideo(kind).string()); }

    // Chooses the file in the open dialog, as the user would.
    void choose(const QString& path) {
        desktop.fileAnswers.push_back(FileDialogAnswer{path, 1});
        QTest::mouseClick(w.browseVideoButton, Qt::LeftButton);
    }
    void open(Fixture kind) {
        choose(pathOf(kind));
        ASSERT_TRUE(w.preview().videoOpen()) << fixtureInfo(kind).name;
    }

    // The fixture number of the frame on screen; -1 for none.
    int shownFrame() const {
        const FrameView view = w.videoView->frame().view();
        return view.empty() ? -1 : shownFrameNumber(view);
    }
    QString status() const { return w.statusBar->currentMessage(); }

    ProgramFolder folder;
    ScriptedDesktop desktop{folder.path()};
    MainWindow w{desktop};
};

} // namespace strovane::test
