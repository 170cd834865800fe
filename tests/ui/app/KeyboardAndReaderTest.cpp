// The main window as a keyboard or a screen reader meets it: what is read
// out for the lists and the status text, Enter on a focused button, the
// slider's focus ring, entries that show whole, and a window that fits its
// screen.

#include "app/MainWindow.h"
#include "app/ScreenFit.h"
#include "app/StatusLine.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QtMath>
#include <gtest/gtest.h>

namespace strovane {
namespace {

class KeyboardAndReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetSettingsStore();
        ASSERT_TRUE(w.start());
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
    MainWindow w{desktop};
};

// On Linux Qt reads a list's current entry as its name; what the list is for
// comes from the label linked to it, which a screen reader says first.
TEST_F(KeyboardAndReaderTest, EachListIsReadWithItsLabelsNameAndItsValue) {
    const struct {
        QComboBox* list;
        const char* name;
        const char* value;
    } lists[] = {{w.previewSizeCombo, "Preview Type", "1"},
                 {w.formatCombo, "output format", "BMP"},
                 {w.intervalCombo, "save an image after each :", ""}};
    for (const auto& row : lists) {
        SCOPED_TRACE(row.name);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(row.list);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->text(QAccessible::Value), row.value);
        const auto labels = list->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1) << "labelled by one label";
        EXPECT_EQ(labels.front().first->text(QAccessible::Name), row.name);
        EXPECT_EQ(labels.front().first->object()->parent(), row.list->parent());
    }
}

// The status text is a label inside the bar, read out as it changes; the bar
// is named for what it holds, not after the slider.
TEST_F(KeyboardAndReaderTest, TheStatusTextIsReadFromTheStatusBar) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.statusBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Name), "Status");
    const QString message = QStringLiteral("Current Time: 1234ms    Current Frame: 38");
    w.statusBar->showMessage(message);
    EXPECT_EQ(w.statusBar->currentMessage(), message) << "the bar's message stays as the code uses it";
    QStringList read;
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* child = bar->child(i);
        if (!child->state().invisible)
            read << child->text(QAccessible::Name);
    }
    EXPECT_EQ(read, QStringList{message});
    EXPECT_EQ(w.statusLine->label()->text(), message) << "shown whole";
    // The label draws the text; the bar's own message area is empty, so the
    // text is not drawn twice.
    EXPECT_LE(w.statusLine->label()->geometry().left(), 3);
    EXPECT_GE(w.statusLine->label()->geometry().right(), w.statusBar->width() - 3);
}

TEST_F(KeyboardAndReaderTest, EnterPressesTheFocusedButtonAndOnlyAButton) {
    const struct {
        const char* what;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool presses;
    } cases[] = {
        {"Return on the button", w.browseVideoButton, Qt::Key_Return, Qt::NoModifier, true},
        {"the keypad's Enter on the button", w.browseVideoButton, Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Ctrl+Return on the button", w.browseVideoButton, Qt::Key_Return, Qt::ControlModifier, false},
        {"Return in a list", w.formatCombo, Qt::Key_Return, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.fileRequests.clear();
        if (c.presses)
            desktop.fileAnswers.push_back(std::nullopt); // the open dialog, cancelled
        c.focus->setFocus();
        ASSERT_TRUE(c.focus->hasFocus());
        QTest::keyClick(c.focus, c.key, c.modifiers);
        EXPECT_EQ(desktop.fileRequests.size(), c.presses ? 1u : 0u);
    }
    // Any button: "Extract all frames" without a video asks for one.
    w.extractAllButton->setFocus();
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    QTest::keyClick(w.extractAllButton, Qt::Key_Return);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].prompt, "please Enter the input file");
}

TEST_F(KeyboardAndReaderTest, TheSliderShowsWhenItHasTheFocus) {
    w.browseVideoButton->setFocus();
    const QImage without = w.positionSlider->grab().toImage();
    w.positionSlider->setFocus();
    ASSERT_TRUE(w.positionSlider->hasFocus());
    const QImage with = w.positionSlider->grab().toImage();
    ASSERT_EQ(with.size(), without.size());
    // A ring round its edge, the rest as the skin draws it.
    // Its band: a pixel, its rounded corners, at the scale of the screen.
    const int band = qCeil(3 * with.devicePixelRatio());
    int changedEdge = 0;
    int changedInside = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            const bool edge = x < band || y < band || x >= with.width() - band || y >= with.height() - band;
            ++(edge ? changedEdge : changedInside);
        }
    }
    EXPECT_GT(changedEdge, with.width()) << "the ring runs along the edges";
    EXPECT_EQ(changedInside, 0);
}

// The closed list shows its entry whole, here and at twice the scale.
TEST_F(KeyboardAndReaderTest, EveryListEntryFitsTheClosedList) {
    for (QComboBox* list : w.findChildren<QComboBox*>()) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        option.frame = list->hasFrame();
        option.subControls = QStyle::SC_All;
        const QRect field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i) {
            const QString entry = list->itemText(i).trimmed();
            // The label is drawn a pixel in from each side of the field.
            EXPECT_LE(list->fontMetrics().horizontalAdvance(entry), field.width() - 2)
                << list->objectName().toStdString() << ": \"" << entry.toStdString() << "\"";
        }
    }
}

TEST(ScreenFitTest, TheScaleAskedForIsLoweredOnlyAsFarAsTheWindowNeeds) {
    const QSize window(MainWindow::OuterWidth, MainWindow::OuterHeight);
    const struct {
        const char* screen;
        QSize available; // at the scale asked
        double asked;
        double fitted;
    } cases[] = {
        {"1920x1080 at 100 %", {1920, 1080}, 1, 1},
        {"1920x1080 at 200 %: 960x540", {960, 540}, 2, 1.92},
        {"1920x1040 with a panel, at 200 %", {960, 520}, 2, 1.85},
        {"3840x2160 at 200 %", {1920, 1080}, 2, 2},
        {"1366x768 at 150 %", {910, 512}, 1.5, 1.36},
        {"800x480 at 100 %", {800, 480}, 1, 0.85},
        {"exactly the window's size", {458, 562}, 1.25, 1.25},
        {"no screen known", {}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const double fitted = fittingScale(window, c.available, c.asked);
        EXPECT_DOUBLE_EQ(fitted, c.fitted);
        // At the scale fitted, the window's device pixels are within the screen's.
        if (!c.available.isEmpty()) {
            EXPECT_LE(window.height() * fitted, c.available.height() * c.asked + 1e-9);
            EXPECT_LE(window.width() * fitted, c.available.width() * c.asked + 1e-9);
        }
    }
}

TEST(ScreenFitTest, TheWindowIsCentredWithItsCaptionOnTheScreen) {
    const struct {
        const char* what;
        QSize frame;
        QRect available;
        QPoint expected;
    } cases[] = {
        {"room all round", {458, 562}, {0, 0, 1920, 1080}, {731, 259}},
        {"a panel on top", {458, 562}, {0, 40, 1920, 1040}, {731, 279}},
        {"taller than the screen", {458, 562}, {0, 0, 960, 540}, {251, 0}},
        {"wider and taller, on a second screen", {458, 562}, {1920, 24, 400, 500}, {1920, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(windowPosition(c.frame, c.available), c.expected);
    }
}

} // namespace
} // namespace strovane
