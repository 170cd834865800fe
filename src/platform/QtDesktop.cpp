#include "platform/QtDesktop.h"

#include "platform/MimeApps.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace strovane {

namespace {

struct BoxButton {
    QMessageBox::StandardButton button;
    MsgAnswer answer;
};

std::vector<BoxButton> buttonsOf(MsgButtons buttons) {
    using B = QMessageBox;
    switch (buttons) {
    case MsgButtons::OK:
        return {{B::Ok, MsgAnswer::OK}};
    case MsgButtons::OKCancel:
        return {{B::Ok, MsgAnswer::OK}, {B::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{B::Abort, MsgAnswer::Abort}, {B::Retry, MsgAnswer::Retry}, {B::Ignore, MsgAnswer::Ignore}};
    case MsgButtons::YesNoCancel:
        return {{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}, {B::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::YesNo:
        return {{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}};
    case MsgButtons::RetryCancel:
        return {{B::Retry, MsgAnswer::Retry}, {B::Cancel, MsgAnswer::Cancel}};
    }
    return {{B::Ok, MsgAnswer::OK}};
}

QMessageBox::Icon iconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Qt's own name-filter notation: "Description (*.a *.b)". Qt reads the
// patterns from the last parenthesis, so a description that already shows
// its patterns keeps them visible.
QString nameFilterOf(const FileFilter& filter) {
    return filter.description + QStringLiteral(" (") + filter.patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

} // namespace

QString QtDesktop::programFolder() const {
    return QCoreApplication::applicationDirPath();
}

bool QtDesktop::claimSingleInstance() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    m_lock = std::make_unique<InstanceLock>(folder + QStringLiteral("/strovane.lock"));
    return m_lock->tryClaim();
}

MsgAnswer QtDesktop::messageBox(QWidget* owner, const MessageRequest& request) {
    QMessageBox box(owner);
    box.setWindowTitle(request.title);
    box.setText(request.prompt);
    box.setIcon(iconOf(request.icon));
    const auto buttons = buttonsOf(request.buttons);
    for (const auto& choice : buttons)
        box.addButton(choice.button);
    const auto defaultPos = static_cast<std::size_t>(request.defaultButton);
    box.setDefaultButton(buttons[defaultPos < buttons.size() ? defaultPos : 0].button);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& choice : buttons)
        if (choice.button == clicked)
            return choice.answer;
    // Closed by the window frame or Escape: the box's way of saying no.
    return buttons.size() == 1 ? buttons.front().answer : buttons.back().answer;
}

std::optional<FileDialogAnswer> QtDesktop::fileDialog(QWidget* owner, const FileDialogRequest& request) {
    QFileDialog dialog(owner, request.title);
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    QStringList nameFilters;
    for (const auto& filter : request.filters)
        nameFilters << nameFilterOf(filter);
    dialog.setNameFilters(nameFilters);
    const int index =
        request.filterIndex >= 1 && request.filterIndex <= nameFilters.size() ? request.filterIndex : 1;
    if (!nameFilters.isEmpty())
        dialog.selectNameFilter(nameFilters.at(index - 1));
    if (!request.fileName.isEmpty()) {
        const QFileInfo proposed(request.fileName);
        if (proposed.isAbsolute())
            dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileDialogAnswer answer;
    answer.fileName = dialog.selectedFiles().constFirst();
    answer.filterIndex = static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1)
        answer.filterIndex = index;
    return answer;
}

QString QtDesktop::pickDirectory(QWidget* owner, const FolderRequest& request) {
    QFileDialog dialog(owner, request.title, request.startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog has the line where a path can be typed.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

int QtDesktop::runModal(QDialog& dialog) {
    return dialog.exec();
}

bool QtDesktop::hasViewerFor(const QString& path) const {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid() || type.isDefault())
        return false;
    if (!ApplicationsFor(QStringList(type.name()) + type.aliases(), SessionMimeAppsFolders()).isEmpty())
        return true;
    // A web page also opens where nothing claims the type but Debian's
    // x-www-browser names the browser, which the desktop's opener falls back to.
    return type.inherits(QStringLiteral("text/html")) &&
           !QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty();
}

bool QtDesktop::openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace strovane
