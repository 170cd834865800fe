/*
 * Works out which installed applications open given MIME types by reading freedesktop key files.
 * readKeyFile parses groups and keys, readEntry judges one desktop entry, installedEntries gathers
 * entries by desktop file ID, and listFiles orders the mimeapps.list files. applicationsFor walks
 * those files in that order, applying removals and collecting defaults and added associations, and
 * then adds installed entries that list the type themselves, keeping first-found order without
 * duplicates.
 */
#include "platform/MimeApps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <map>

namespace strovane {

namespace {

using Groups = std::map<QString, std::map<QString, QString>>;

// The "[Group]" and "key=value" lines of a desktop entry or a mimeapps.list;
// comments, blank lines and anything else are skipped.
Groups readKeyFile(const QString& path) {
    Groups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream in(&file);
    // Null until the first group header, so key lines before any group are skipped.
    std::map<QString, QString>* group = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated header returns to the same map, so the keys of both groups merge.
            group = &groups[line.mid(1, line.size() - 2)];
        } else if (group != nullptr && !line.startsWith(QLatin1Char('#'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // A key must be non-empty, so "=x" is skipped; emplace keeps the first value of a
            // repeated key.
            if (equals > 0)
                group->emplace(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return groups;
}

QString valueOf(const Groups& groups, const QString& group, const QString& key) {
    const auto found = groups.find(group);
    if (found == groups.end())
        return {};
    const auto value = found->second.find(key);
    return value == found->second.end() ? QString() : value->second;
}

QStringList listOf(const QString& value) {
    QStringList items;
    // "a.desktop;;b.desktop; " gives ["a.desktop", "b.desktop"]: empty items and items of blanks
    // alone are dropped.
    for (const QString& item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

struct DesktopEntry {
    QStringList mimeTypes;
    bool usable = false;
};

DesktopEntry readEntry(const QString& path) {
    const Groups groups = readKeyFile(path);
    const QString group = QStringLiteral("Desktop Entry");
    DesktopEntry entry;
    entry.mimeTypes = listOf(valueOf(groups, group, QStringLiteral("MimeType")));
    const QString tryExec = valueOf(groups, group, QStringLiteral("TryExec"));
    // An absolute TryExec must be an executable file; a bare name is searched for on PATH.
    const bool installed = tryExec.isEmpty() || (QFileInfo(tryExec).isAbsolute()
                                                     ? QFileInfo(tryExec).isExecutable()
                                                     : !QStandardPaths::findExecutable(tryExec).isEmpty());
    // A file without a "Desktop Entry" group is never usable, whatever else it holds.
    entry.usable = groups.count(group) != 0 &&
                   valueOf(groups, group, QStringLiteral("Hidden")) != QLatin1String("true") && installed;
    return entry;
}

// Desktop file ID -> entry. The ID is the path below the applications folder
// with "/" turned into "-"; an ID in a more important folder hides the same
// ID further down.
std::map<QString, DesktopEntry> installedEntries(const QStringList& folders) {
    std::map<QString, DesktopEntry> entries;
    for (const QString& folder : folders) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = root.relativeFilePath(path);
            // For example, "kde/foo.desktop" below the folder becomes the ID "kde-foo.desktop".
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // Folders come most important first, so the first file found under an ID wins.
            if (entries.count(id) == 0)
                entries.emplace(id, readEntry(path));
        }
    }
    return entries;
}

// The mimeapps.list files, most important first: per desktop before the
// general one, config folders before the applications folders.
QStringList listFiles(const MimeAppsFolders& folders) {
    QStringList files;
    // With config ["~/.config"] and desktops ["GNOME"] the order starts
    // "~/.config/gnome-mimeapps.list", "~/.config/mimeapps.list", then the same two names in each
    // applications folder.
    for (const QStringList* place : {&folders.config, &folders.applications}) {
        for (const QString& folder : *place) {
            for (const QString& desktop : folders.desktops)
                files << folder + QLatin1Char('/') + desktop.toLower() + QStringLiteral("-mimeapps.list");
            files << folder + QStringLiteral("/mimeapps.list");
        }
    }
    return files;
}

} // namespace

MimeAppsFolders sessionMimeAppsFolders() {
    MimeAppsFolders folders;
    folders.config = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders.applications = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    folders.desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

QStringList applicationsFor(const QStringList& mimeNames, const MimeAppsFolders& folders) {
    const std::map<QString, DesktopEntry> installed = installedEntries(folders.applications);
    QStringList found;
    QSet<QString> removed;
    // An ID counts when it is installed and usable, was not removed by this file or one above it,
    // and is not already listed.
    const auto consider = [&](const QString& id) {
        const auto entry = installed.find(id);
        if (entry != installed.end() && entry->second.usable && !removed.contains(id) && !found.contains(id))
            found << id;
    };
    for (const QString& file : listFiles(folders)) {
        const Groups groups = readKeyFile(file);
        // A removal holds for this file's own additions and every file below.
        for (const QString& type : mimeNames)
            for (const QString& id : listOf(valueOf(groups, QStringLiteral("Removed Associations"), type)))
                removed.insert(id);
        for (const QString& type : mimeNames) {
            for (const QString& id : listOf(valueOf(groups, QStringLiteral("Default Applications"), type)))
                consider(id);
            for (const QString& id : listOf(valueOf(groups, QStringLiteral("Added Associations"), type)))
                consider(id);
        }
    }
    // Installed entries are considered last, in ID order, so anything named by a mimeapps.list
    // file comes before them; removals still apply.
    for (const auto& [id, entry] : installed)
        for (const QString& type : mimeNames)
            if (entry.mimeTypes.contains(type))
                consider(id);
    return found;
}

} // namespace strovane
