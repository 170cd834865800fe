// The skin engine: the skin file's sections, dressing windows and controls,
// and the element event of the caption bar it draws.

#include "platform/SkinEngine.h"
#include "platform/SkinForm.h"
#include "platform/SkinLabel.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace strovane {
namespace {

// Text before the first bracketed section is skipped; lines starting with @ fill the section's
// fields, everything else becomes its style sheet. @border gives left, right and bottom (10, 9,
// 9), and @element takes a name then the rest of the line as its label, so "Help me" keeps its
// space.
const char* const SampleSkin = R"(A header line, ignored
[Main Form]
@caption 30
@border 10 9 9
@element about About
@element help Help me
@element close X
QWidget[skinWindow="true"] { background: #abcdef; }
[Button]
QPushButton { color: #123456; }
)";

// Caption buttons are found by their "element" property; returns null when no button carries that
// name.
QToolButton* element(QWidget& window, const QString& name) {
    for (auto* button : window.findChildren<QToolButton*>())
        if (button->property("element").toString() == name)
            return button;
    return nullptr;
}

TEST(SkinEngineTest, ReadsSectionsDirectivesAndStyleSheets) {
    SkinEngine skin;
    skin.loadText(SampleSkin);
    // Sections keep the order in which they appear in the file.
    EXPECT_EQ(skin.sectionNames(), QStringList({"Main Form", "Button"}));
    const SkinSection* main = skin.section("Main Form");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->captionHeight, 30);
    EXPECT_EQ(main->borderLeft, 10);
    EXPECT_EQ(main->borderRight, 9);
    EXPECT_EQ(main->borderBottom, 9);
    ASSERT_EQ(main->elements.size(), 3u);
    EXPECT_EQ(main->elements[1].name, "help");
    EXPECT_EQ(main->elements[1].label, "Help me");
    EXPECT_TRUE(main->styleSheet.contains("#abcdef"));
    // Directive lines are removed from the style sheet handed to Qt.
    EXPECT_FALSE(main->styleSheet.contains("@"));
    // A section with no @caption line has a caption height of 0.
    EXPECT_EQ(skin.section("Button")->captionHeight, 0);
    EXPECT_EQ(skin.section("button"), nullptr) << "section names are exact";
}

TEST(SkinEngineTest, AWindowSectionDrawsTheCaptionAndRaisesElementEvents) {
    SkinEngine skin;
    skin.loadText(SampleSkin);
    QWidget window;
    window.setWindowTitle("Strovane");
    window.resize(458, 300);
    skin.SkinApply(&window, "Main Form");
    window.show();

    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // QMargins is left, top, right, bottom: the left border 10, the caption height 30, then the
    // right and bottom borders of 9.
    EXPECT_EQ(window.contentsMargins(), QMargins(10, 30, 9, 9));
    // The spy attaches to the engine, not the window: every element of every skinned window
    // reports through elementActivated with its name.
    QSignalSpy events(&skin, &SkinEngine::elementActivated);
    QTest::mouseClick(element(window, "help"), Qt::LeftButton);
    QTest::mouseClick(element(window, "about"), Qt::LeftButton);
    ASSERT_EQ(events.count(), 2);
    EXPECT_EQ(events[0][0].toString(), "help");
    EXPECT_EQ(events[1][0].toString(), "about");
    EXPECT_TRUE(window.isVisible());

    QTest::mouseClick(element(window, "close"), Qt::LeftButton);
    // The close element raises its event like the others and also closes the window.
    EXPECT_EQ(events.count(), 3);
    EXPECT_FALSE(window.isVisible()) << "the close element closes the window";

    // Applying again replaces the caption rather than stacking a second one.
    skin.SkinApply(&window, "Main Form");
    // Main Form declares three elements, so three tool buttons means the second apply did not add
    // another three.
    EXPECT_EQ(window.findChildren<QToolButton*>().size(), 3);
}

TEST(SkinEngineTest, AMissingFileOrUnknownSectionChangesNothing) {
    SkinEngine skin;
    skin.loadText(SampleSkin);
    EXPECT_FALSE(skin.SkinLoadFile("/nonexistent/strovane.skn"));
    // A failed load still clears the sections read before it, so the apply below finds no Main
    // Form and leaves the window as it was.
    EXPECT_TRUE(skin.sectionNames().isEmpty()) << "the old skin is gone too";
    QWidget window;
    skin.SkinApply(&window, "Main Form");
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.styleSheet().isEmpty());
}

// The check box sits inside the group box, so nested controls must be reached; a plain QLabel and
// a QLineEdit get no skinSection property at all, while a SkinLabel takes the Label section.
TEST(SkinEngineTest, SkinFormDressesEachKindOfControlWithItsSection) {
    QWidget form;
    auto* button = new QPushButton("OK", &form);
    auto* label = new SkinLabel("Frame Count:", &form);
    auto* plainLabel = new QLabel("plain", &form);
    auto* frame = new QGroupBox("Frame", &form);
    auto* check = new QCheckBox(frame); // inside a frame: still dressed
    auto* status = new QStatusBar(&form);
    auto* field = new QLineEdit(&form);
    SkinEngine skin;
    skin.loadText(
        "[Button]\nQPushButton{}\n[Label]\nQLabel{}\n[Frame]\nQGroupBox{}\n[CheckBox]\nQCheckBox{}\n"
        "[Statusbar]\nQStatusBar{}\n");
    skinForm(skin, &form);
    EXPECT_EQ(button->property("skinSection").toString(), "Button");
    EXPECT_EQ(label->property("skinSection").toString(), "Label");
    EXPECT_EQ(frame->property("skinSection").toString(), "Frame");
    EXPECT_EQ(check->property("skinSection").toString(), "CheckBox");
    EXPECT_EQ(status->property("skinSection").toString(), "Statusbar");
    EXPECT_FALSE(plainLabel->property("skinSection").isValid());
    EXPECT_FALSE(field->property("skinSection").isValid());
}

TEST(SkinEngineTest, TheProgramsSkinHasEverySectionTheWindowsAskFor) {
    SkinEngine skin;
    // STROVANE_RUNTIME_DIR is a string literal joined at compile time with the file name.
    ASSERT_TRUE(skin.SkinLoadFile(STROVANE_RUNTIME_DIR "/strovane.skn"));
    for (const char* name :
         {"Main Form", "smallwin", "Button", "Label", "Frame", "CheckBox", "Statusbar", "DefaultButt"})
        EXPECT_NE(skin.section(name), nullptr) << name;
    QStringList elements;
    for (const auto& e : skin.section("Main Form")->elements)
        elements << e.name;
    EXPECT_EQ(elements, QStringList({"about", "help", "minimize", "close"}));
    const SkinSection* main = skin.section("Main Form");
    // The skin's side borders must add up to 458 - 439 = 19 px for the client area to fill the
    // window; for smallwin they add to 36.
    EXPECT_EQ(439 + main->borderLeft + main->borderRight, 458) << "the client area fits the 458-pixel window";
    const SkinSection* small = skin.section("smallwin");
    EXPECT_EQ(422 + small->borderLeft + small->borderRight, 458);
}

TEST(SkinEngineTest, PicturesAreFoundBesideTheSkinFile) {
    const test::TempDir folder;
    const QString skinPath = QString::fromStdString((folder / "my skin.skn").string());
    QFile file(skinPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A relative url, quoted or not and with blanks around it, is rewritten against the skin
    // file's folder; an absolute path or a :/ resource is left as written.
    file.write("[CheckBox]\n"
               "QCheckBox::indicator:checked { image: url(skin/tick.png); }\n"
               "QCheckBox::indicator:disabled { image: url( 'skin/grey tick.png' ); }\n"
               "QLabel { background: url(/usr/share/pixmaps/x.png); border-image: url(:/res/y.png); }\n");
    file.close();
    SkinEngine skin;
    ASSERT_TRUE(skin.SkinLoadFile(skinPath));
    const QString sheet = skin.section("CheckBox")->styleSheet;
    const QString dir = QString::fromStdString(folder.path().string());
    EXPECT_TRUE(sheet.contains(QStringLiteral("image: url(\"%1/skin/tick.png\");").arg(dir)))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("url(\"%1/skin/grey tick.png\")").arg(dir)))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("url(/usr/share/pixmaps/x.png)")) << "an absolute path stays";
    EXPECT_TRUE(sheet.contains("url(:/res/y.png)")) << "a resource stays";
}

TEST(SkinEngineTest, EveryPictureTheProgramsSkinNamesIsThere) {
    SkinEngine skin;
    ASSERT_TRUE(skin.SkinLoadFile(STROVANE_RUNTIME_DIR "/strovane.skn"));
    // Only quoted urls match, which is the form relative paths take once rewritten; unquoted
    // absolute or resource urls are not checked here.
    static const QRegularExpression url(QStringLiteral(R"re(url\("([^"]*)"\))re"));
    int pictures = 0;
    for (const QString& name : skin.sectionNames()) {
        // pictures rises once per match through the loop's increment, whatever the check inside
        // finds.
        for (auto it = url.globalMatch(skin.section(name)->styleSheet); it.hasNext(); ++pictures) {
            const QString path = it.next().captured(1);
            // A positive width means the image file was found and read.
            EXPECT_TRUE(QImage(path).width() > 0) << name.toStdString() << ": " << path.toStdString();
        }
    }
    // Guards against a sheet with no matched urls passing with no check made.
    EXPECT_GT(pictures, 0);
}

// The box as the program's skin draws it, ticked or not, usable or not.
QImage drawnBox(bool ticked, bool enabled) {
    // Kept across calls so the skin is read once; an empty section list marks it as not yet
    // loaded, so a failed load is tried again next call.
    static SkinEngine skin;
    if (skin.sectionNames().isEmpty())
        skin.SkinLoadFile(STROVANE_RUNTIME_DIR "/strovane.skn");
    QWidget form;
    auto* box = new QCheckBox(&form);
    box->setGeometry(0, 0, 17, 20); // only the box shows, as in the main window
    skin.SkinApply(box, "CheckBox");
    box->setChecked(ticked);
    box->setEnabled(enabled);
    // Both grabs are brought to one format so their pixels compare channel by channel.
    return box->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of two drawings differ clearly.
int differingPixels(const QImage& one, const QImage& other) {
    int count = 0;
    // Only the area the two images share is compared.
    for (int y = 0; y < std::min(one.height(), other.height()); ++y)
        for (int x = 0; x < std::min(one.width(), other.width()); ++x) {
            const QColor a = one.pixelColor(x, y), b = other.pixelColor(x, y);
            // The three channel differences are summed: (255,255,255) against (230,230,230) sums
            // to 75 and counts, (200,200,200) against (180,180,180) sums to 60 and does not.
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) >
                60)
                ++count;
        }
    return count;
}

TEST(SkinEngineTest, ATickedBoxShowsItsTickAlsoWhenItCannotBeChanged) {
    const QImage ticked = drawnBox(true, true), unticked = drawnBox(false, true);
    const QImage tickedGrey = drawnBox(true, false), untickedGrey = drawnBox(false, false);
    // The tick: light strokes on the filled box. A box merely filled (no tick)
    // has no light pixels inside it.
    const QRect inside(4, 6, 8, 8);
    // QRect(4, 6, 8, 8) spans x 4 to 11 and y 6 to 13 inclusive, 64 pixels; lightness above 200
    // marks a tick stroke.
    int light = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            light += ticked.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    EXPECT_GE(light, 6) << "white tick strokes on the blue box";
    EXPECT_GE(differingPixels(ticked, unticked), 20);
    // Greyed, but still ticked: the user sees during a run what is chosen.
    EXPECT_GE(differingPixels(tickedGrey, untickedGrey), 6)
        << "a ticked box that cannot change drew unticked";
    // Disabling must visibly change the ticked box as well as keeping its tick.
    EXPECT_GE(differingPixels(tickedGrey, ticked), 20) << "greyed differs from usable";
}

} // namespace
} // namespace strovane
