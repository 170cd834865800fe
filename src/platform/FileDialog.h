#pragma once
// The shared file dialog object: one instance serves both the open and the
// save dialog, so it keeps its file-type position between uses.
//
// Filter takes the "description|pattern|description|pattern|" notation; a
// pattern may list several globs separated by ";". FilterIndex is 1-based; 0
// or a position past the list means the first entry. After a confirmed dialog
// FileName and FilterIndex hold the user's choice.
//
// Cancelling is an answer, not a failure: ShowOpen/ShowSave return false and
// FileName is "".

#include "platform/Desktop.h"

#include <QString>
#include <vector>

class QWidget;

namespace strovane {

// Splits the "description|pattern|..." notation into entries. An entry with
// no pattern part is dropped; blanks around the globs of a pattern are dropped.
std::vector<FileFilter> parseFilter(const QString& filter);

class FileDialog {
public:
    FileDialog(Desktop& desktop, QWidget* owner) : m_desktop(&desktop), m_owner(owner) {}

    QString FileName;
    QString DialogTitle;
    QString Filter;
    int FilterIndex = 0;

    bool ShowOpen();
    bool ShowSave();

private:
    bool show(FileDialogRequest::Mode mode);

    Desktop* m_desktop;
    QWidget* m_owner;
};

} // namespace strovane
