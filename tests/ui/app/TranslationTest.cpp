// Every text the desktop program shows goes through Qt's translation. A
// pseudo-translation (support/PseudoTranslation.h), installed before the
// window is built, brackets each text it is asked for; each case drives the
// program to a window, a dialog request or a message and looks at every text
// it shows. A letter outside the brackets is a text no translator could
// reach, and the case names it; so is a text asked for that the build's
// translation template lacks.
// Left as they are by choice: the product name, format names, addresses and
// the check box caption that never shows (see allowedAsIs).

#include "app/MainWindow.h"
#include "app/OutputOptions.h"
#include "export/Exports.h"
#include "export/SaveDialogTypes.h"
#include "support/Fixtures.h"
#include "support/ProgramFolder.h"
#include "support/PseudoTranslation.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"
#include "support/TempDir.h"
#include "video/Preview.h"
#include "video/VideoInfoDialog.h"
#include "video/VideoView.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace strovane {
namespace {

using test::Fixture;
using test::ShownText;

// Texts deliberately shown as they are: the product name (window title,
// about box title, every message box's caption), the output format list's
// format names, the maker's addresses, and the check box's caption, which
// lies beyond the control's width.
std::set<QString> allowedAsIs() {
    std::set<QString> allowed{programTitle(), QStringLiteral("Check1"),
                              QStringLiteral("https://halvorix.example/strovane\nsupport@halvorix.example")};
    for (const std::string_view label : naming::outputListLabels())
        allowed.insert(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    return allowed;
}

std::vector<ShownText> requestTexts(const FileDialogRequest& request) {
    std::vector<ShownText> shown{{QStringLiteral("file dialog title"), request.title}};
    for (const FileFilter& filter : request.filters)
        shown.push_back({QStringLiteral("file dialog type"), filter.description});
    return shown;
}

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetSettingsStore();
        ASSERT_TRUE(w.start());
        w.show();
        fs::create_directories(out);
    }

public:
    // The texts of every message box shown so far, caption and prompt.
    std::vector<ShownText> messageTexts() const {
        std::vector<ShownText> shown;
        for (const MessageRequest& message : desktop.messages) {
            shown.push_back({QStringLiteral("message caption"), message.title});
            shown.push_back({QStringLiteral("message"), message.prompt});
        }
        return shown;
    }

    void setOutputFolder(const fs::path& chosen) {
        desktop.folderAnswers.push_back(QString::fromStdString(chosen.string()));
        QTest::mouseClick(w.browseFolderButton, Qt::LeftButton);
    }
    // Copies the fixture into the test's folder as `name` and opens it as
    // the user does.
    void open(Fixture kind, const std::string& name = "clip.mp4") {
        const fs::path video = work / "videos" / name;
        fs::create_directories(video.parent_path());
        fs::copy_file(test::fixtureVideo(kind), video, fs::copy_options::overwrite_existing);
        choose(video);
        ASSERT_TRUE(w.preview().videoOpen()) << video;
    }
    void choose(const fs::path& file) {
        desktop.fileAnswers.push_back(FileDialogAnswer{QString::fromStdString(file.string()), 1});
        QTest::mouseClick(w.browseVideoButton, Qt::LeftButton);
    }
    // Runs `look` on a dialog of the program while the desktop shows it.
    void whileShown(const std::function<void(QDialog&)>& look) {
        desktop.onModal = [look](QDialog& dialog) {
            dialog.show();
            look(dialog);
            return int(QDialog::Accepted);
        };
    }

    test::PseudoTranslation translation;
    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
    MainWindow w{desktop};
    test::TempDir work;
    fs::path out = work / "out";
};

// One way to reach texts of the program, and the texts it reached.
struct Case {
    const char* name;
    std::function<std::vector<ShownText>(TranslationTest&)> reach;
};

// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class TranslationCases : public TranslationTest, public ::testing::WithParamInterface<Case> {};

// The table's ways in. Each leaves the program where it shows the texts
// and returns them.
namespace reach {
std::vector<ShownText> mainWindow(TranslationTest& s) {
    return test::textsOf(s.w);
}

std::vector<ShownText> mainWindowWithAVideo(TranslationTest& s) {
    s.open(Fixture::H264Mp4);
    return test::textsOf(s.w);
}

std::vector<ShownText> aboutBox(TranslationTest& s) {
    std::vector<ShownText> shown;
    s.whileShown([&shown](QDialog& box) { shown = test::textsOf(box); });
    s.w.captionElementClicked(QStringLiteral("about"));
    EXPECT_EQ(s.desktop.modalTitles.size(), 1u) << "the about box was shown";
    return shown;
}

std::vector<ShownText> videoInformation(TranslationTest& s) {
    s.open(Fixture::H264Mp4);
    std::vector<ShownText> shown;
    const QString path = s.w.videoPathEdit->text();
    s.whileShown([&shown, &path](QDialog& dialog) {
        auto& info = static_cast<VideoInfoDialog&>(dialog);
        info.loadVideoInfo(path);
        shown = test::textsOf(info);
        // The tracks' presence is told in words; the figures are figures.
        shown.push_back({QStringLiteral("hasAudioField"), info.hasAudioField->text()});
        shown.push_back({QStringLiteral("hasVideoField"), info.hasVideoField->text()});
    });
    QTest::mouseClick(s.w.videoInfoButton, Qt::LeftButton);
    EXPECT_EQ(s.desktop.modalTitles.size(), 1u) << "the dialog was shown";
    return shown;
}

std::vector<ShownText> openDialog(TranslationTest& s) {
    s.desktop.fileAnswers.push_back(std::nullopt);
    QTest::mouseClick(s.w.browseVideoButton, Qt::LeftButton);
    return s.desktop.fileRequests.empty() ? std::vector<ShownText>{}
                                          : requestTexts(s.desktop.fileRequests[0]);
}

std::vector<ShownText> saveDialog(TranslationTest& s) {
    s.open(Fixture::H264Mp4);
    s.desktop.fileRequests.clear();
    s.desktop.fileAnswers.push_back(std::nullopt);
    QTest::mouseClick(s.w.saveFrameButton, Qt::LeftButton);
    return s.desktop.fileRequests.empty() ? std::vector<ShownText>{}
                                          : requestTexts(s.desktop.fileRequests[0]);
}

std::vector<ShownText> folderPicker(TranslationTest& s) {
    s.desktop.folderAnswers.push_back(QString());
    QTest::mouseClick(s.w.browseFolderButton, Qt::LeftButton);
    std::vector<ShownText> shown;
    for (const FolderRequest& request : s.desktop.folderRequests)
        shown.push_back({QStringLiteral("folder picker title"), request.title});
    return shown;
}

std::vector<ShownText> emptyInputPath(TranslationTest& s) {
    s.desktop.messageAnswers.push_back(MsgAnswer::OK);
    QTest::mouseClick(s.w.extractAllButton, Qt::LeftButton);
    return s.messageTexts();
}

std::vector<ShownText> missingOutputFolder(TranslationTest& s) {
    s.open(Fixture::H264Mp4);
    s.setOutputFolder(s.work / "gone");
    s.desktop.messageAnswers.push_back(MsgAnswer::OK);
    QTest::mouseClick(s.w.extractAllButton, Qt::LeftButton);
    return s.messageTexts();
}

std::vector<ShownText> refusedFile(TranslationTest& s) {
    const fs::path notes = s.work / "notes.txt";
    QFile file(QString::fromStdString(notes.string()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video\n");
    file.close();
    s.desktop.messageAnswers.push_back(MsgAnswer::OK);
    s.choose(notes);
    return s.messageTexts();
}

std::vector<ShownText> overwriteQuestion(TranslationTest& s) {
    s.open(Fixture::H264Mp4);
    s.setOutputFolder(s.out);
    fs::create_directories(s.out / "clip");
    s.desktop.messageAnswers.push_back(MsgAnswer::No);
    QTest::mouseClick(s.w.extractAllButton, Qt::LeftButton);
    return s.messageTexts();
}

std::vector<ShownText> folderCannotBeCreated(TranslationTest& s) {
    s.open(Fixture::H264Mp4);
    s.setOutputFolder(s.out);
    // A file where the video's folder would go.
    QFile blocker(QString::fromStdString((s.out / "clip").string()));
    EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    s.desktop.messageAnswers.push_back(MsgAnswer::OK);
    QTest::mouseClick(s.w.extractAllButton, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&s] { return !s.w.exports().extracting(); }, 60000));
    return s.messageTexts();
}

std::vector<ShownText> closeDuringRun(TranslationTest& s) {
    s.open(Fixture::LongMjpegAvi, "clip.avi");
    s.setOutputFolder(s.out);
    // The first time the window handles events during the run, the user
    // closes it, and answers No: the run goes on to its end.
    QTimer probe;
    probe.setInterval(0);
    bool closed = false;
    QObject::connect(&probe, &QTimer::timeout, [&s, &closed] {
        if (!closed && s.w.exports().extracting()) {
            closed = true;
            s.w.close();
        }
    });
    probe.start();
    s.desktop.messageAnswers.push_back(MsgAnswer::No);
    QTest::mouseClick(s.w.extractAllButton, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&s] { return !s.w.exports().extracting(); }, 60000));
    EXPECT_TRUE(closed) << "the window was closed during the run";
    return s.messageTexts();
}

std::vector<ShownText> helpCannotBeShown(TranslationTest& s) {
    s.desktop.viewers.clear();
    s.desktop.messageAnswers.push_back(MsgAnswer::OK);
    s.w.captionElementClicked(QStringLiteral("help"));
    return s.messageTexts();
}

std::vector<ShownText> aboutBoxWithoutItsSkin(TranslationTest& s) {
    s.folder.remove(QStringLiteral("strovane.skn"));
    s.desktop.messageAnswers.push_back(MsgAnswer::OK);
    s.w.captionElementClicked(QStringLiteral("about"));
    return s.messageTexts();
}

// A later start hands a video over while the window cannot take it.
std::vector<ShownText> otherStartWhileADialogIsOpen(TranslationTest& s) {
    QDialog dialog(&s.w);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    s.desktop.messageAnswers.push_back(MsgAnswer::OK);
    s.desktop.otherStart(QString::fromStdString(fixtureVideo(Fixture::H264Mp4).string()));
    return s.messageTexts();
}

std::vector<ShownText> otherStartDuringRun(TranslationTest& s) {
    s.open(Fixture::LongMjpegAvi, "clip.avi");
    s.setOutputFolder(s.out);
    QTimer probe;
    probe.setInterval(0);
    bool handed = false;
    QObject::connect(&probe, &QTimer::timeout, [&s, &handed] {
        if (!handed && s.w.exports().extracting()) {
            handed = true;
            s.desktop.otherStart(QString::fromStdString(fixtureVideo(Fixture::H264Mp4).string()));
        }
    });
    probe.start();
    s.desktop.messageAnswers.push_back(MsgAnswer::OK);
    QTest::mouseClick(s.w.extractAllButton, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&s] { return !s.w.exports().extracting(); }, 60000));
    EXPECT_TRUE(handed) << "the video was handed over during the run";
    return s.messageTexts();
}

} // namespace reach

// Every text shown reached the translation, and every text the program
// asked the translation for is in the template, so a translator gets it.
TEST_P(TranslationCases, EveryTextShownIsTranslated) {
    const Case& c = GetParam();
    const std::vector<ShownText> shown = c.reach(*this);
    ASSERT_FALSE(shown.empty()) << c.name << " showed nothing";
    const auto inTemplate = test::textsInTranslationFile(QStringLiteral(STROVANE_TRANSLATION_TEMPLATE));
    for (const auto& [context, source] : translation.asked())
        EXPECT_EQ(inTemplate.count({context, source}), 1u)
            << c.name << ": \"" << source.toStdString() << "\" (" << context.toStdString()
            << ") is not in the translation template";
    const std::set<QString> allowed = allowedAsIs();
    for (const ShownText& s : shown) {
        if (allowed.count(s.text) != 0)
            continue;
        EXPECT_TRUE(test::lettersLeftOut(s.text).isEmpty())
            << c.name << ": " << s.where.toStdString() << " shows \"" << s.text.toStdString()
            << "\", not translated";
    }
}

const Case Cases[] = {
    {"MainWindow", &reach::mainWindow},
    {"MainWindowWithAVideo", &reach::mainWindowWithAVideo},
    {"AboutBox", &reach::aboutBox},
    {"VideoInformation", &reach::videoInformation},
    {"OpenDialog", &reach::openDialog},
    {"SaveDialog", &reach::saveDialog},
    {"FolderPicker", &reach::folderPicker},
    {"EmptyInputPath", &reach::emptyInputPath},
    {"MissingOutputFolder", &reach::missingOutputFolder},
    {"RefusedFile", &reach::refusedFile},
    {"OverwriteQuestion", &reach::overwriteQuestion},
    {"FolderCannotBeCreated", &reach::folderCannotBeCreated},
    {"CloseDuringRun", &reach::closeDuringRun},
    {"HelpCannotBeShown", &reach::helpCannotBeShown},
    {"AboutBoxWithoutItsSkin", &reach::aboutBoxWithoutItsSkin},
    {"OtherStartWhileADialogIsOpen", &reach::otherStartWhileADialogIsOpen},
    {"OtherStartDuringRun", &reach::otherStartDuringRun},
};

INSTANTIATE_TEST_SUITE_P(Texts, TranslationCases, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

// The lists the program reads by their text still work translated, and the
// settings keep their English entries.
TEST_F(TranslationTest, TranslatedListsStillTellTheirValues) {
    const int shrink = w.previewSizeCombo->findText(QStringLiteral("0  ⟦Shrink To Fit⟧"));
    ASSERT_EQ(shrink, 0) << "the size stays before the translated words";
    w.previewSizeCombo->setCurrentIndex(shrink);
    w.preview().applyPreviewSize();
    EXPECT_EQ(w.videoView->displaySize(), 0);

    QStringList intervals;
    for (int i = 0; i < w.intervalCombo->count(); ++i)
        intervals << w.intervalCombo->itemText(i);
    EXPECT_EQ(intervals, QStringList({"10 ⟦frames⟧", "20 ⟦frames⟧             ", "30 ⟦frames⟧"}));
    w.intervalCombo->setCurrentIndex(1);
    w.outputOptions().intervalChosen();
    EXPECT_EQ(w.outputOptions().settings().interval, "20 frames             ") << "stored in English";

    w.formatCombo->setCurrentIndex(2);
    w.outputOptions().formatChosen();
    EXPECT_EQ(w.outputOptions().settings().format, "PNG") << "format names are not translated";
}

} // namespace
} // namespace strovane
