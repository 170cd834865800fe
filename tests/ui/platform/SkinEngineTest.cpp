// The skin engine: the skin file's sections, dressing windows and controls,
// and the element event of the caption bar it draws.

#include "platform/SkinEngine.h"
#include "platform/SkinForm.h"
#include "platform/SkinLabel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace strovane {
namespace {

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

QToolButton* element(QWidget& window, const QString& name) {
    for (auto* button : window.findChildren<QToolButton*>())
        if (button->property("element").toString() == name)
            return button;
    return nullptr;
}

TEST(SkinEngineTest, ReadsSectionsDirectivesAndStyleSheets) {
    SkinEngine skin;
    skin.loadText(SampleSkin);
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
    EXPECT_FALSE(main->styleSheet.contains("@"));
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
    EXPECT_EQ(window.contentsMargins(), QMargins(10, 30, 9, 9));
    QSignalSpy events(&skin, &SkinEngine::elementActivated);
    QTest::mouseClick(element(window, "help"), Qt::LeftButton);
    QTest::mouseClick(element(window, "about"), Qt::LeftButton);
    ASSERT_EQ(events.count(), 2);
    EXPECT_EQ(events[0][0].toString(), "help");
    EXPECT_EQ(events[1][0].toString(), "about");
    EXPECT_TRUE(window.isVisible());

    QTest::mouseClick(element(window, "close"), Qt::LeftButton);
    EXPECT_EQ(events.count(), 3);
    EXPECT_FALSE(window.isVisible()) << "the close element closes the window";

    // Applying again replaces the caption rather than stacking a second one.
    skin.SkinApply(&window, "Main Form");
    EXPECT_EQ(window.findChildren<QToolButton*>().size(), 3);
}

TEST(SkinEngineTest, AMissingFileOrUnknownSectionChangesNothing) {
    SkinEngine skin;
    skin.loadText(SampleSkin);
    EXPECT_FALSE(skin.SkinLoadFile("/nonexistent/strovane.skn"));
    EXPECT_TRUE(skin.sectionNames().isEmpty()) << "the old skin is gone too";
    QWidget window;
    skin.SkinApply(&window, "Main Form");
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.styleSheet().isEmpty());
}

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
    SkinForm(skin, &form);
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
    ASSERT_TRUE(skin.SkinLoadFile(STROVANE_RUNTIME_DIR "/strovane.skn"));
    for (const char* name :
         {"Main Form", "smallwin", "Button", "Label", "Frame", "CheckBox", "Statusbar", "DefaultButt"})
        EXPECT_NE(skin.section(name), nullptr) << name;
    QStringList elements;
    for (const auto& e : skin.section("Main Form")->elements)
        elements << e.name;
    EXPECT_EQ(elements, QStringList({"about", "help", "minimize", "close"}));
    const SkinSection* main = skin.section("Main Form");
    EXPECT_EQ(439 + main->borderLeft + main->borderRight, 458) << "the client area fits the 458-pixel window";
    const SkinSection* small = skin.section("smallwin");
    EXPECT_EQ(422 + small->borderLeft + small->borderRight, 458);
}

} // namespace
} // namespace strovane
