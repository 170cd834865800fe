// The skin's caption elements and its element event.

#include "about/AboutBox.h"
#include "app/MainWindow.h"
#include "app/OutputOptions.h"
#include "export/Exports.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"
#include "video/Preview.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace strovane {
namespace {

// The fixture builds no window. Each test makes its own after the store is reset.
class SkinEventsTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetSettingsStore(); }

    // The search returns the first caption button, in findChildren order, whose "element" property
    // equals name exactly. It returns nullptr if there is none.
    QToolButton* element(QWidget& window, const QString& name) {
        for (auto* button : window.findChildren<QToolButton*>())
            if (button->property("element").toString() == name)
                return button;
        return nullptr;
    }

    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
};

TEST_F(SkinEventsTest, TheCaptionOffersTheSkinsElements) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    w.show();
    // All four elements must exist after a start.
    for (const char* name : {"about", "help", "minimize", "close"})
        EXPECT_NE(element(w, name), nullptr) << name;
}

TEST_F(SkinEventsTest, AboutOpensTheAboutBoxOverTheWindow) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    w.show();
    QString title, version;
    QWidget* owner = nullptr;
    // Instead of showing the dialog, this records the about box's texts and owner, presses OK, and
    // hands back the box's result. The dynamic_cast on a reference throws std::bad_cast if any
    // other dialog arrives, which fails the test.
    desktop.onModal = [&](QDialog& box) {
        auto& about = dynamic_cast<AboutBox&>(box);
        title = about.titleLabel->text();
        version = about.versionLabel->text();
        owner = box.parentWidget();
        QTest::mouseClick(about.okButton, Qt::LeftButton);
        return box.result();
    };
    QTest::mouseClick(element(w, "about"), Qt::LeftButton);
    ASSERT_EQ(desktop.modalTitles, std::vector<QString>{"About"});
    EXPECT_EQ(title, "Strovane");
    // The expected text is built from the three build macros, with a literal 0 as the third
    // number.
    EXPECT_EQ(version, QStringLiteral("Version %1.%2.0.%3")
                           .arg(STROVANE_VERSION_MAJOR)
                           .arg(STROVANE_VERSION_MINOR)
                           .arg(STROVANE_VERSION_PATCH));
    EXPECT_EQ(owner, &w);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(SkinEventsTest, OnlyTheExactNamesAct) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    w.show();
    struct Case {
        const char* name;
        std::vector<QString> calls; // desktop requests after the start-up's own
    };
    // With chm and html viewers present, "help" opens a document rather than doing nothing.
    desktop.viewers = {"chm", "html"};
    // The event is emitted directly, without any button. The names compare case-sensitively and
    // untrimmed, so "About", "HELP" and "about " do nothing.
    const Case cases[] = {
        {"help", {"open"}}, {"About", {}}, {"HELP", {}}, {"about ", {}}, {"", {}}, {"about", {"modal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The calls are cleared for each case so that only this emission's requests are compared.
        desktop.calls.clear();
        emit w.skin->elementActivated(QString::fromUtf8(c.name));
        EXPECT_EQ(desktop.calls, c.calls);
    }
    // Only the exact "help" opened a document, and it was the .chm file in the program folder.
    ASSERT_EQ(desktop.openedDocuments.size(), 1u);
    EXPECT_EQ(desktop.openedDocuments[0], folder.file("strovane_help.chm"));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(SkinEventsTest, TheCloseElementEndsTheWindowThroughItsShutdown) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    w.show();
    // The close element runs the same shutdown as close(): the window is hidden and the video is
    // released.
    QTest::mouseClick(element(w, "close"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.preview().video(), nullptr) << "the components were released";
}

} // namespace
} // namespace strovane
