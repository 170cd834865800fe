/*
 * Each request is appended to calls and to its own list, then answered from the front of the
 * matching queue; an empty queue adds a test failure and answers as a cancel.
 */
#include "support/ScriptedDesktop.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace strovane::test {

bool ScriptedDesktop::claimSingleInstance() {
    calls.push_back(QStringLiteral("instance"));
    return !anotherInstanceRuns;
}

// Not among the calls: the window takes them at every start.
void ScriptedDesktop::takeOtherStarts(std::function<void(const QString& video)> handler) {
    otherStarts = std::move(handler);
}

// takeOtherStarts must have run first; otherwise the test fails and the video is dropped.
void ScriptedDesktop::otherStart(const QString& video) {
    if (!otherStarts) {
        ADD_FAILURE() << "a later start with nobody to hear it: " << video.toStdString();
        return;
    }
    otherStarts(video);
}

MsgAnswer ScriptedDesktop::messageBox(QWidget*, const MessageRequest& request) {
    calls.push_back(QStringLiteral("message"));
    messages.push_back(request);
    // dismissedAnswer gives what closing the box from its frame would, for the buttons it offered.
    if (messageAnswers.empty()) {
        ADD_FAILURE() << "unscripted message box: " << request.prompt.toStdString();
        return dismissedAnswer(request.buttons);
    }
    const MsgAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

std::optional<FileDialogAnswer> ScriptedDesktop::fileDialog(QWidget*, const FileDialogRequest& request) {
    calls.push_back(QStringLiteral("file"));
    fileRequests.push_back(request);
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "unscripted file dialog: " << request.title.toStdString();
        return std::nullopt;
    }
    // A queued nullopt stands for a cancelled dialog; the front is read before pop_front, which
    // would destroy it.
    const bool cancelled = !fileAnswers.front().has_value();
    const FileDialogAnswer answer = cancelled ? FileDialogAnswer{} : *fileAnswers.front();
    fileAnswers.pop_front();
    if (cancelled)
        return std::nullopt;
    return answer;
}

QString ScriptedDesktop::pickDirectory(QWidget*, const FolderRequest& request) {
    calls.push_back(QStringLiteral("folder"));
    folderRequests.push_back(request);
    if (folderAnswers.empty()) {
        ADD_FAILURE() << "unscripted folder picker: " << request.title.toStdString();
        return {};
    }
    const QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

int ScriptedDesktop::runModal(QDialog& dialog) {
    calls.push_back(QStringLiteral("modal"));
    modalTitles.push_back(dialog.windowTitle());
    // Without onModal the dialog is answered Rejected; it is hidden either way, so a dialog the
    // callback left open does not stay shown.
    const int result = onModal ? onModal(dialog) : int(QDialog::Rejected);
    dialog.hide();
    return result;
}

bool ScriptedDesktop::hasViewerFor(const QString& path) const {
    // Only the suffix is compared, ignoring case, so "Help.CHM" matches a viewer listed as "chm".
    return viewers.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

bool ScriptedDesktop::openDocument(const QString& path) {
    calls.push_back(QStringLiteral("open"));
    openedDocuments.push_back(path);
    return !openFails;
}

} // namespace strovane::test
