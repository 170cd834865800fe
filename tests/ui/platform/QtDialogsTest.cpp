// Qt's file dialog and message box as the running program sets them up:
// what the user reads in them. They are shown, never run modally.

#include "export/SaveDialogTypes.h"
#include "platform/FileDialog.h"
#include "platform/QtDesktop.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace strovane {
namespace {

// Reads the dialog's own type list by its object name; if no such child exists the list stays
// empty and the comparison fails instead of crashing.
QStringList shownTypes(const QFileDialog& dialog) {
    QStringList types;
    if (const auto* list = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < list->count(); ++i)
            types << list->itemText(i);
    return types;
}

// Filters come as description|patterns pairs ending in a bar. A description that already shows its
// patterns is kept as written; in the last case "Pictures" with *.png;*.jpg;*.png reads as
// "Pictures (*.png *.jpg)", the repeated *.png dropped.
TEST(QtFileDialogTest, EachFileTypeReadsAsItsDescriptionWithItsPatternsOnce) {
    struct Case {
        QString filter;
        QStringList shown;
    };
    const Case cases[] = {
        {"All files (*.*)|*.*|AVI Files (*.avi)|*.avi|Mpeg files (*.mpg, *.mpeg)|*.mpg; *.mpeg|Windows Media "
         "files (*.wmv, *.asf)|*.wmv; *.asf|Quick Time Files (*.mov, *.qt)|*.mov; *.qt|",
         {"All files (*.*)", "AVI Files (*.avi)", "Mpeg files (*.mpg, *.mpeg)",
          "Windows Media files (*.wmv, *.asf)", "Quick Time Files (*.mov, *.qt)"}},
        {QString::fromStdString(naming::saveDialogFilter()),
         {"BMP Files (*.bmp)", "JPEG Files (*.jpg)", "GIF Files (*.gif)", "TIF Files (*.tif)",
          "PCX Files (*.pcx)", "WMF Files (*.wmf)", "EMF Files (*.emf)", "TGA Files (*.tga)",
          "PNG Files (*.png)", "RAS Files (*.ras)", "JPEG2000 Files (*.j2k)"}},
        // A description that shows no patterns gets them, once.
        {"Pictures|*.png;*.jpg;*.png|", {"Pictures (*.png *.jpg)"}},
    };
    for (const Case& c : cases) {
        // The first shown type names the case when an expectation fails.
        SCOPED_TRACE(c.shown.constFirst().toStdString());
        FileDialogRequest request;
        request.title = QStringLiteral("Open Video File");
        request.filters = parseFilter(c.filter);
        // The dialog is only prepared and inspected, never executed.
        QFileDialog dialog;
        prepareFileDialog(dialog, request);
        EXPECT_EQ(shownTypes(dialog), c.shown);
        EXPECT_EQ(dialog.windowTitle(), "Open Video File");
    }
}

TEST(QtFileDialogTest, TheChosenTypeFiltersByItsPatternsAndGivesItsPosition) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = QStringLiteral("Save Picture To File");
    request.fileName = QStringLiteral("/tmp/holiday Frame37");
    request.filters = parseFilter(QString::fromStdString(naming::saveDialogFilter()));
    // filterIndex counts from one: 4 is the TIF entry, which nameFilters holds at position 3.
    request.filterIndex = 4;
    QFileDialog dialog;
    prepareFileDialog(dialog, request);
    EXPECT_EQ(dialog.windowTitle(), "Save Picture To File");
    EXPECT_EQ(chosenPosition(dialog, request), 4);
    // The dialog filters by the entry's patterns, which can differ from what its description
    // shows.
    EXPECT_TRUE(dialog.nameFilters().value(3).endsWith("(*.TIF *.cpt)")) << "what the dialog filters by";
    // The folder part of fileName becomes the dialog's directory; "holiday Frame37" is left as the
    // name.
    EXPECT_EQ(dialog.directory().absolutePath(), "/tmp");

    // The user picks another type.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    // The combo counts from zero, so index 8 is the ninth type and chosenPosition reports it as 9.
    types->setCurrentIndex(8);
    EXPECT_EQ(chosenPosition(dialog, request), 9) << types->currentText().toStdString();
}

TEST(QtMessageBoxTest, AShortMessageLeavesRoomForItsCaptionBesideTheFramesButtons) {
    MessageRequest request;
    request.prompt = QStringLiteral("Can't load skin file");
    request.title = QStringLiteral("Strovane");
    QMessageBox box;
    prepareMessageBox(box, request);
    box.show();
    // Geometry is measured only after the window is exposed, once the box has taken its final size
    // and place.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // A window manager's frame carries an icon and three buttons beside the
    // caption, each at least a line high and wide.
    EXPECT_GE(box.width(), metrics.horizontalAdvance(request.title) + 6 * metrics.height())
        << "the caption would be cut to a letter";
    const QRect screen = box.screen()->availableGeometry();
    // A Manhattan distance of at most 4 px between the frame's centre and the available screen's
    // centre.
    EXPECT_LE((box.frameGeometry().center() - screen.center()).manhattanLength(), 4)
        << "with no window to sit over it goes to the middle of the screen";
    box.close();
}

TEST(QtMessageBoxTest, TheAnswerIsTheButtonPressedOrTheBoxsNoWhenClosed) {
    MessageRequest request;
    request.prompt = QStringLiteral("Replace them?");
    request.title = QStringLiteral("Strovane");
    request.buttons = MsgButtons::YesNo;
    // With Yes/No buttons the second button is No, which the next check confirms.
    request.defaultButton = MsgDefault::Button2;
    QMessageBox box;
    prepareMessageBox(box, request);
    // defaultButton returns a push button and button an abstract button; the cast lets the two
    // pointers be compared.
    EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::No));
    box.show();
    // The box is shown, not run, so answerOf reads the click afterwards.
    QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
    EXPECT_EQ(answerOf(box, request), MsgAnswer::Yes);

    QMessageBox closed;
    prepareMessageBox(closed, request);
    closed.show();
    QTest::keyClick(&closed, Qt::Key_Escape);
    // The box has no Cancel button, yet Escape still has to yield No.
    EXPECT_EQ(answerOf(closed, request), MsgAnswer::No);
}

} // namespace
} // namespace strovane
