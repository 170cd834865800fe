#pragma once
// Desktop: everything the program does that would open a modal window or hand
// something to the desktop. The program talks to one Desktop object; the
// running program uses QtDesktop (QtDesktop.h), the widget tests a scripted one
// that answers from a queue and records every request, so no test ever blocks
// on a real modal window.
//
// How a test scripts answers (see tests/ui/support/ScriptedDesktop.h):
//   desktop.messageAnswers.push_back(MsgAnswer::Yes);        // next message box
//   desktop.fileAnswers.push_back(FileDialogAnswer{path, 2}); // next file dialog
//   desktop.fileAnswers.push_back(std::nullopt);              // ... cancelled
//   desktop.folderAnswers.push_back("/tmp/out");              // next folder picker
//   desktop.onModal = [](QDialog& d) { ...; return QDialog::Accepted; };
//   desktop.viewers = {"chm"};                               // file types with a viewer
//   desktop.otherStart("/v/b.avi");                           // a later start hands a video over
// A request with no scripted answer fails the test and is answered as if the
// user cancelled.

#include "platform/MessageBox.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace strovane {

struct FileFilter {
    QString description;  // "AVI Files (*.avi)"
    QStringList patterns; // {"*.avi"}
};

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QString fileName; // proposed name; its folder is where the dialog starts
    std::vector<FileFilter> filters;
    int filterIndex = 1; // 1-based position the dialog opens on
    bool overwritePrompt = false;
};

struct FileDialogAnswer {
    QString fileName;    // as chosen, absolute
    int filterIndex = 1; // 1-based position of the file type chosen
};

struct FolderRequest {
    QString title;
    QString startFolder;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Where the program's own files (splash, skin, help) live.
    virtual QString programFolder() const = 0;

    // True when this is the only running instance; holds the claim until the
    // Desktop goes. Asked once, before anything is shown.
    virtual bool claimSingleInstance() = 0;
    // After a claim: who hears of later starts of the program, each asking
    // to open a video (an absolute path) or, with "", only to bring the
    // window to the front. Called from the event loop; a request that came
    // before there was a handler is passed on once there is one. An empty
    // handler stops passing them on.
    virtual void takeOtherStarts(std::function<void(const QString& video)> handler) = 0;

    virtual MsgAnswer messageBox(QWidget* owner, const MessageRequest& request) = 0;

    // No value when the user cancelled.
    virtual std::optional<FileDialogAnswer> fileDialog(QWidget* owner, const FileDialogRequest& request) = 0;

    // A directory-only chooser that also takes a typed path. "" when cancelled.
    virtual QString pickDirectory(QWidget* owner, const FolderRequest& request) = 0;

    // Shows one of the program's own dialogs modally; returns its result code.
    virtual int runModal(QDialog& dialog) = 0;

    // Whether the desktop has a program registered to show files of this
    // one's type. Asked before openDocument where a wrong guess would hurt:
    // the desktop's opener does not refuse a type it has nothing for.
    virtual bool hasViewerFor(const QString& path) const = 0;

    // Hands a file to the desktop's viewer for its type. False when it could
    // not be handed over (no opener on this desktop); what the viewer does
    // with it afterwards is the viewer's.
    virtual bool openDocument(const QString& path) = 0;
};

} // namespace strovane
