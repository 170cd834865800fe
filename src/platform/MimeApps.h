#pragma once
// Which applications a Linux desktop has for a type of file, found as the
// freedesktop.org rules for MIME applications have it: the defaults and added
// associations of the mimeapps.list files, and the installed desktop entries
// that list the type, less the removed associations. Asked before a file is
// handed to the desktop, because the desktop's opener (xdg-open) does not
// refuse a type nothing is registered for: it falls back to a web browser,
// which would offer to download a compiled help file rather than show it.

#include <QString>
#include <QStringList>

namespace strovane {

struct MimeAppsFolders {
    QStringList config;       // where mimeapps.list is looked for first, most important first
    QStringList applications; // the applications folders of the data folders, most important first
    QStringList desktops;     // the current desktop's names ($XDG_CURRENT_DESKTOP), for NAME-mimeapps.list
};

// The folders of the user's session ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS,
// $XDG_DATA_HOME, $XDG_DATA_DIRS and $XDG_CURRENT_DESKTOP).
MimeAppsFolders sessionMimeAppsFolders();

// The desktop file IDs ("org.gnome.Evince.desktop") of the installed
// applications that open any of the MIME type names given, defaults first.
// An entry counts when its desktop file exists, is not hidden, and its
// TryExec program (if it names one) is installed.
QStringList applicationsFor(const QStringList& mimeNames, const MimeAppsFolders& folders);

} // namespace strovane
