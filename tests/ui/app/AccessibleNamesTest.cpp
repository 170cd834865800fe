// What a screen reader says for the controls of the dialogs: each control
// the keyboard reaches has a name from its caption or the label beside it.
// (The main window's are in StartupTest.)

#include "about/AboutBox.h"
#include "app/MainWindow.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"
#include "video/VideoInfoDialog.h"

#include <QAccessible>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <map>

namespace strovane {
namespace {

// Control -> name read out, for every visible control that takes the focus.
std::map<QString, QString> spokenNames(QWidget& window) {
    std::map<QString, QString> names;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(&window) || control->isWindow())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        const QString key =
            control->objectName().isEmpty()
                ? QString::fromLatin1(control->metaObject()->className()) + QString::number(names.size())
                : control->objectName();
        names[key] = accessible == nullptr ? QString() : accessible->text(QAccessible::Name).trimmed();
    }
    return names;
}

class AccessibleNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetSettingsStore();
        ASSERT_TRUE(w.start());
    }

    static void expectAllNamed(const std::map<QString, QString>& names) {
        for (const auto& [control, name] : names)
            EXPECT_FALSE(name.isEmpty()) << control.toStdString();
    }

    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
    MainWindow w{desktop};
};

TEST_F(AccessibleNamesTest, TheAboutBox) {
    std::map<QString, QString> names;
    desktop.onModal = [&names](QDialog& box) {
        box.show();
        names = spokenNames(box);
        return int(QDialog::Accepted);
    };
    w.captionElementClicked("about");
    expectAllNamed(names);
    EXPECT_EQ(names["okButton"], "OK");
    EXPECT_EQ(names["SkinElement"], "Close") << "the caption's close element, not the symbol it shows";
}

TEST_F(AccessibleNamesTest, TheVideoInformationDialog) {
    VideoInfoDialog dialog({&w, &desktop, w.skin, w.videoPathEdit});
    dialog.start();
    dialog.show();
    const auto names = spokenNames(dialog);
    expectAllNamed(names);
    EXPECT_GE(names.size(), 17u) << "sixteen fields and the close button";
    EXPECT_EQ(names.at("frameRateField"), "Frame Rate");
    EXPECT_EQ(names.at("closeButton"), "Close");
}

} // namespace
} // namespace strovane
