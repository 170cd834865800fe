// Finding the applications a desktop has for a type of file, from desktop
// entries and mimeapps.list files laid out as a desktop installs them.

#include "platform/MimeApps.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace strovane {
namespace {

// find asks for this type and its alias together by default, so an entry or a list line that names
// either one counts for the same kind of file.
constexpr const char* Chm = "application/vnd.ms-htmlhelp";
constexpr const char* ChmAlias = "application/x-chm";

// Each test gets its own temporary root, so entries and lists written by one test never reach
// another.
class MimeAppsTest : public ::testing::Test {
protected:
    QString at(const char* relative) const { return QString::fromStdString((root / relative).string()); }

    // Parent folders are made first so nested entries such as kde/kchmviewer.desktop can be
    // written; the ASSERT returns only from this helper, not from the test.
    void write(const char* relative, const QString& text) const {
        const QString path = at(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // A viewer's desktop entry in the system's applications folder.
    void install(const char* relative, const QString& extraLines = QString()) const {
        // Every installed entry goes under system/ with the minimal lines an application entry
        // needs, and extraLines are appended after them, so a case can add MimeType, Hidden or
        // TryExec.
        write((std::string("system/") + relative).c_str(),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n") +
                  extraLines);
    }

    // applications lists the user folder before the system one, which is why a user entry hides a
    // system entry of the same name; the XFCE desktop name is what makes xfce-mimeapps.list in the
    // config folder count.
    QStringList find(const QStringList& types = {Chm, ChmAlias}) const {
        MimeAppsFolders folders;
        folders.config = {at("config")};
        folders.applications = {at("user"), at("system")};
        folders.desktops = {QStringLiteral("XFCE")};
        return applicationsFor(types, folders);
    }

    test::TempDir root;
};

TEST_F(MimeAppsTest, AnEntryListingTheTypeOrItsAliasOpensIt) {
    EXPECT_TRUE(find().isEmpty()) << "nothing installed";
    install("xchm.desktop", "MimeType=text/plain;\n");
    EXPECT_TRUE(find().isEmpty()) << "an entry for other types only";
    install("kde/kchmviewer.desktop", QStringLiteral("MimeType=image/png;%1;\n").arg(ChmAlias));
    // The entry sits at kde/kchmviewer.desktop, and the expected ID joins the subfolder to the
    // file name with a dash.
    EXPECT_EQ(find(), QStringList{"kde-kchmviewer.desktop"}) << "found by the alias, named by its ID";
    EXPECT_TRUE(find({"text/html"}).isEmpty());
}

TEST_F(MimeAppsTest, EntriesThatCannotRunDoNotCount) {
    struct Case {
        const char* lines;
        bool counts;
    };
    const Case cases[] = {
        {"", true},
        {"Hidden=true\n", false},
        {"Hidden=false\n", true},
        {"TryExec=sh\n", true},                       // on the path
        {"TryExec=strovane-no-such-viewer\n", false}, // not installed
        {"TryExec=/nonexistent/bin/viewer\n", false},
        {"NoDisplay=true\n", true}, // hidden from menus, still opens files
    };
    // Each case rewrites the same viewer.desktop, so every find sees only that case's lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        install("viewer.desktop", QStringLiteral("MimeType=%1;\n").arg(Chm) + QLatin1String(c.lines));
        EXPECT_EQ(find().size(), c.counts ? 1 : 0);
    }
    // Not a desktop entry at all.
    write("system/viewer.desktop", QStringLiteral("MimeType=%1;\n").arg(Chm));
    // Without a [Desktop Entry] group the same MimeType line no longer makes the file count.
    EXPECT_TRUE(find().isEmpty());
}

TEST_F(MimeAppsTest, TheListsAddRemoveAndOrderAssociations) {
    install("a.desktop", QStringLiteral("MimeType=%1;\n").arg(Chm));
    install("b.desktop");
    install("c.desktop");
    // b and c list no MimeType, so only a opens the type before any list is written.
    EXPECT_EQ(find(), QStringList{"a.desktop"});

    write("system/mimeapps.list",
          QStringLiteral("[Added Associations]\n%1=b.desktop;gone.desktop;\n").arg(Chm));
    // Added associations come before entries that merely list the type, so b leads a; gone.desktop
    // names no installed file.
    EXPECT_EQ(find(), QStringList({"b.desktop", "a.desktop"}))
        << "an association to a missing entry is skipped";

    write("config/mimeapps.list", QStringLiteral("[Default Applications]\n%1=c.desktop\n"
                                                 "[Removed Associations]\n%1=a.desktop;\n")
                                      .arg(Chm));
    // c is the user's default and goes first, b still comes from the system list, and a is
    // removed.
    EXPECT_EQ(find(), QStringList({"c.desktop", "b.desktop"})) << "the user's list comes first and removes";

    write("config/xfce-mimeapps.list", QStringLiteral("# the desktop's own list\n[Removed Associations]\n"
                                                      "%1=b.desktop;c.desktop\n")
                                           .arg(ChmAlias));
    // The alias line removes b and c, and a was already removed by the user's list, so nothing is
    // left.
    EXPECT_TRUE(find().isEmpty()) << "removed under the alias, in the desktop's own list, which comes first";
}

TEST_F(MimeAppsTest, AnEntryInTheUsersFolderHidesTheSystemsOfTheSameName) {
    install("viewer.desktop", QStringLiteral("MimeType=%1;\n").arg(Chm));
    // Same file name as the system entry, but Hidden=true and no MimeType.
    write("user/viewer.desktop", QStringLiteral("[Desktop Entry]\nType=Application\nHidden=true\n"));
    EXPECT_TRUE(find().isEmpty()) << "the user deleted it in their own folder";
}

} // namespace
} // namespace strovane
