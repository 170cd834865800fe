#pragma once
// The Desktop of the running program: Qt's dialogs, QDesktopServices, and a
// lock file in the user's runtime folder with a local socket beside it, where
// later starts hand their video over.

#include "platform/Desktop.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceServer.h"

#include <memory>

class QFileDialog;
class QMessageBox;

namespace strovane {

// Qt's file dialog set up for a request: mode, title, the file types (each
// shown with its patterns once), the type it opens on and the proposed name.
void prepareFileDialog(QFileDialog& dialog, const FileDialogRequest& request);
// The 1-based position of the file type chosen in a dialog so prepared.
int chosenPosition(const QFileDialog& dialog, const FileDialogRequest& request);

// Qt's message box set up for a request; it is wide enough for its caption
// beside the window manager's buttons, and with no shown owner to sit over it
// goes to the middle of the screen. Its answer is read with answerOf.
void prepareMessageBox(QMessageBox& box, const MessageRequest& request);
MsgAnswer answerOf(const QMessageBox& box, const MessageRequest& request);

class QtDesktop : public Desktop {
public:
    QString programFolder() const override;
    bool claimSingleInstance() override;
    void takeOtherStarts(std::function<void(const QString& video)> handler) override;
    // The claim was refused: another instance runs.
    bool anotherInstanceRuns() const { return m_anotherRuns; }
    // After a refused claim: hands the video (absolute, "" for none) to the
    // running instance. No value when it took it; else why not.
    std::optional<QString> handOverToRunningInstance(const QString& video);
    MsgAnswer messageBox(QWidget* owner, const MessageRequest& request) override;
    std::optional<FileDialogAnswer> fileDialog(QWidget* owner, const FileDialogRequest& request) override;
    QString pickDirectory(QWidget* owner, const FolderRequest& request) override;
    int runModal(QDialog& dialog) override;
    bool hasViewerFor(const QString& path) const override;
    bool openDocument(const QString& path) override;

private:
    // The user's own folder for the lock and the socket.
    static QString runtimeFolder();

    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<InstanceServer> m_server;
    bool m_anotherRuns = false;
};

} // namespace strovane
