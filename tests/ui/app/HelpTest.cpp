// The help: which file it opens on which desktop, the message when nothing
// can show it, and the keys that reach it and the caption's other elements.

#include "app/Help.h"
#include "about/AboutBox.h"
#include "app/MainWindow.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeySequence>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace strovane {
namespace {

// Every test starts with the main window shown and active, so that key clicks reach the focused
// control.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetSettingsStore();
        ASSERT_TRUE(w.start());
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // Finds a caption element by its "element" property; nullptr when no tool button carries that
    // name.
    QToolButton* element(const QString& name) {
        for (auto* button : w.findChildren<QToolButton*>())
            if (button->property("element").toString() == name)
                return button;
        return nullptr;
    }

    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
    MainWindow w{desktop};
};

TEST_F(HelpTest, OpensTheCompiledHelpWhereItHasAViewerElseThePagesInTheBrowser) {
    ASSERT_TRUE(QFile::exists(folder.file("strovane_help.chm")));
    ASSERT_TRUE(QFile::exists(folder.file("help/index.html")))
        << "the build puts the pages beside the program";
    const QString chm = QStringLiteral("strovane_help.chm");
    const QString html = QStringLiteral("help/index.html");
    // viewers lists what the scripted desktop can show; openFails makes every document it is
    // handed fail to open.
    struct Case {
        const char* what;
        QStringList viewers;
        bool openFails;
        QString removed;             // a file gone from the program's folder
        std::vector<QString> opened; // handed to the desktop, in order
        const char* messageSays;     // "" when there is no message
    };
    // The order the cases expect: the CHM when a viewer and the file exist, else the pages; when
    // opening fails both are handed over, CHM first, and the message then speaks of a missing
    // browser.
    const Case cases[] = {
        {"a CHM viewer", {"chm", "html"}, false, "", {chm}, ""},
        {"only a browser", {"html"}, false, "", {html}, ""},
        {"a CHM viewer but no CHM", {"chm", "html"}, false, chm, {html}, ""},
        {"nothing to show either", {}, false, "", {}, "no web browser"},
        {"a browser but no pages", {"html"}, false, html, {}, "is missing"},
        {"no opener on the desktop", {"chm", "html"}, true, "", {chm, html}, "no web browser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own folder and desktop, so a removed file or a changed viewer list
        // never reaches the next case or the fixture's window.
        const test::ProgramFolder fresh;
        test::ScriptedDesktop scripted(fresh.path());
        scripted.viewers = c.viewers;
        scripted.openFails = c.openFails;
        if (!c.removed.isEmpty())
            fresh.remove(c.removed);
        // An empty messageSays means no message is expected; otherwise an OK is queued to answer
        // it.
        const bool message = *c.messageSays != 0;
        if (message)
            scripted.messageAnswers.push_back(MsgAnswer::OK);
        showHelp(scripted, &w);

        // Expected paths are the fresh folder's, not the fixture's, since showHelp was given the
        // scripted desktop.
        std::vector<QString> expected;
        for (const QString& name : c.opened)
            expected.push_back(fresh.file(name));
        EXPECT_EQ(scripted.openedDocuments, expected);
        ASSERT_EQ(scripted.messages.size(), message ? 1u : 0u);
        if (message) {
            const MessageRequest& shown = scripted.messages[0];
            // Whatever the cause, the message names the path of the pages.
            EXPECT_TRUE(shown.prompt.contains(fresh.file("help/index.html"))) << shown.prompt.toStdString();
            EXPECT_TRUE(shown.prompt.contains(QLatin1String(c.messageSays))) << shown.prompt.toStdString();
            EXPECT_EQ(shown.title, "Strovane");
            EXPECT_EQ(shown.buttons, MsgButtons::OK);
        }
    }
}

TEST_F(HelpTest, F1AnywhereInTheWindowOpensTheHelp) {
    desktop.viewers = {"html"};
    // F1 is pressed from three unrelated controls; with only a browser each press opens the pages,
    // so three identical entries are expected.
    for (QWidget* control : std::initializer_list<QWidget*>{w.formatCombo, w.playButton, w.positionSlider}) {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F1);
    }
    EXPECT_EQ(desktop.openedDocuments, std::vector<QString>(3, folder.file("help/index.html")));
}

TEST_F(HelpTest, TheCaptionsElementsAreReachedWithTabAndPressedWithSpaceOrEnter) {
    desktop.viewers = {"chm"};
    int modals = 0;
    desktop.onModal = [&modals](QDialog&) {
        ++modals;
        return int(QDialog::Accepted);
    };
    // Tab from the first control round to each element.
    const auto tabTo = [this](QWidget* target) {
        // Every walk starts from the browse button, and at most 60 Tabs are pressed, so an element
        // outside the tab chain fails the ASSERT instead of looping.
        w.browseVideoButton->setFocus();
        for (int presses = 0; presses < 60 && QApplication::focusWidget() != target; ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(tabTo(element("about")));
    QTest::keyClick(element("about"), Qt::Key_Space);
    EXPECT_EQ(modals, 1);
    ASSERT_TRUE(tabTo(element("help")));
    // Return on help with a CHM viewer opens the CHM; Enter on about, the keypad key, must then
    // give the second modal.
    QTest::keyClick(element("help"), Qt::Key_Return);
    EXPECT_EQ(desktop.openedDocuments, std::vector<QString>{folder.file("strovane_help.chm")});
    ASSERT_TRUE(tabTo(element("about")));
    QTest::keyClick(element("about"), Qt::Key_Enter);
    EXPECT_EQ(modals, 2);
    for (const char* name : {"about", "help", "minimize", "close"})
        EXPECT_FALSE(element(name)->accessibleName().isEmpty()) << name;
    EXPECT_EQ(element("about")->accessibleName(), "About");
    EXPECT_EQ(element("close")->accessibleName(), "Close") << "not the symbol it shows";
}

// The keys page names every key the window answers to, in a spelling Qt
// reads as that key, so a key added without its line in the help is caught.
TEST_F(HelpTest, TheKeysPageNamesEveryKeyOfTheWindow) {
    QFile page(folder.file("help/keys.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << "the build puts the keys page beside the program";
    const QString html = QString::fromUtf8(page.readAll());
    // The first cell of each table row holds the keys; each key's name sits in a span of class ui,
    // matched lazily so one cell can hold several.
    static const QRegularExpression keyColumn(QStringLiteral("<tr><td>(.*?)</td>"));
    static const QRegularExpression key(QStringLiteral(R"(<span class="ui">(.*?)</span>)"));
    QList<QKeySequence> documented;
    for (auto row = keyColumn.globalMatch(html); row.hasNext();) {
        const QString cell = row.next().captured(1);
        for (auto named = key.globalMatch(cell); named.hasNext();) {
            QString text = named.next().captured(1);
            // The page escapes < and >, so they are turned back before Qt reads the name.
            text.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"));
            const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
            // A name Qt reads as more than one key, or as no known key, fails here.
            EXPECT_TRUE(sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown)
                << text.toStdString() << " is not the name of a key";
            documented << sequence;
        }
    }
    ASSERT_FALSE(documented.isEmpty()) << "the page has no table of keys";
    // The bound keys are the window's QShortcut children and its own actions' shortcuts; only
    // bound keys missing from the page fail, so a documented key with no binding passes.
    QList<QKeySequence> bound;
    for (const QShortcut* shortcut : w.findChildren<QShortcut*>())
        bound << shortcut->keys();
    for (const QAction* action : w.actions())
        bound << action->shortcuts();
    for (const QKeySequence& sequence : bound)
        EXPECT_TRUE(documented.contains(sequence))
            << sequence.toString(QKeySequence::PortableText).toStdString()
            << " is missing from the keys page";
}

} // namespace
} // namespace strovane
