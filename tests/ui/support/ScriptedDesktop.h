#pragma once
// A Desktop for widget tests: it answers every modal request from the queues
// a test fills, records every request, and opens nothing. A request with no
// scripted answer fails the test and is answered as a cancel (a message box
// as if closed by its frame).
//
//   ScriptedDesktop desktop(folder.path());
//   desktop.folderAnswers.push_back("/tmp/out");   // next folder picker: chosen
//   desktop.folderAnswers.push_back("");           // the one after: cancelled
//   desktop.messageAnswers.push_back(MsgAnswer::Yes);
//   desktop.fileAnswers.push_back(FileDialogAnswer{"/v/a.avi", 2});
//   desktop.fileAnswers.push_back(std::nullopt);   // file dialog cancelled
//   desktop.onModal = [](QDialog& box) { ...; return int(QDialog::Accepted); };
//   desktop.viewers = {"html"};                    // a browser, no CHM viewer
//   desktop.otherStart("/v/b.avi");                // a later start hands a video over
//   ... then look at desktop.messages, desktop.calls ...

#include "platform/Desktop.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

namespace strovane::test {

class ScriptedDesktop : public Desktop {
public:
    explicit ScriptedDesktop(QString folder) : m_folder(std::move(folder)) {}

    // Scripted answers, taken front first.
    bool anotherInstanceRuns = false;
    std::deque<MsgAnswer> messageAnswers;
    std::deque<std::optional<FileDialogAnswer>> fileAnswers;
    std::deque<QString> folderAnswers;
    // Runs while a dialog of the program is "shown"; its result is returned.
    // Unset: the dialog is recorded and closed as rejected.
    std::function<int(QDialog&)> onModal;
    // The file types (suffixes, as "chm") the desktop has a viewer for, and
    // whether handing a file to it fails (no opener on the desktop).
    QStringList viewers;
    bool openFails = false;
    // Who hears of later starts, as the window set it (takeOtherStarts).
    std::function<void(const QString& video)> otherStarts;
    // A later start of the program asking for a video ("" only to raise):
    // passed on as the running program's event loop would.
    void otherStart(const QString& video);

    // What was asked, in order.
    std::vector<MessageRequest> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<FolderRequest> folderRequests;
    std::vector<QString> modalTitles;
    std::vector<QString> openedDocuments; // handed over, also when that failed
    // Every request by kind: "instance", "message", "file", "folder", "modal", "open".
    std::vector<QString> calls;

    QString programFolder() const override { return m_folder; }
    bool claimSingleInstance() override;
    void takeOtherStarts(std::function<void(const QString& video)> handler) override;
    MsgAnswer messageBox(QWidget* owner, const MessageRequest& request) override;
    std::optional<FileDialogAnswer> fileDialog(QWidget* owner, const FileDialogRequest& request) override;
    QString pickDirectory(QWidget* owner, const FolderRequest& request) override;
    int runModal(QDialog& dialog) override;
    bool hasViewerFor(const QString& path) const override;
    bool openDocument(const QString& path) override;

private:
    QString m_folder;
};

} // namespace strovane::test
