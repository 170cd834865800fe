#include "platform/QtDesktop.h"

#include "platform/InstanceMessage.h"
#include "platform/MimeApps.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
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
    case MsgButtons::YesNo:
        return {{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}};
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
    }
    return QMessageBox::NoIcon;
}

// Qt's name-filter notation is "Description (*.a *.b)", and our descriptions
// mostly show their patterns already ("AVI Files (*.avi)"). The dialog is
// told to show only the part before the patterns (HideNameFilterDetails), so
// each entry reads as its description, with the patterns added once where it
// shows none. The patterns Qt matches come from the last parenthesis.
struct NameFilter {
    QString shown;  // what the list of types reads
    QString filter; // what Qt is given
};

NameFilter nameFilterOf(const FileFilter& filter) {
    static const QRegularExpression showsPatterns(QStringLiteral(R"(\([^()]*\)\s*$)"));
    QStringList patterns = filter.patterns;
    patterns.removeDuplicates();
    const QString list = QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    QString shown = filter.description.simplified();
    if (!showsPatterns.match(shown).hasMatch())
        shown += list;
    return {shown, shown + list};
}

// The 1-based position the request opens on: its own where it has one.
int openingPosition(const FileDialogRequest& request) {
    const int count = static_cast<int>(request.filters.size());
    return request.filterIndex >= 1 && request.filterIndex <= count ? request.filterIndex : 1;
}

// The window manager puts its buttons beside the caption, and Qt sizes a
// message box by its text alone, so a short message cut the caption to a
// letter or two. Room for the caption in the bold face title bars use, and
// for the frame's buttons, each about a line high and a half wide.
int captionRoom(const QMessageBox& box) {
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    constexpr int FrameButtons = 4; // window icon, minimise, maximise, close
    return metrics.horizontalAdvance(box.windowTitle()) + FrameButtons * metrics.height() * 3 / 2 +
           2 * metrics.height();
}

} // namespace

void prepareFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setWindowTitle(request.title);
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    QStringList nameFilters;
    for (const auto& filter : request.filters)
        nameFilters << nameFilterOf(filter).filter;
    dialog.setNameFilters(nameFilters);
    if (!nameFilters.isEmpty())
        dialog.selectNameFilter(nameFilters.at(openingPosition(request) - 1));
    if (!request.fileName.isEmpty()) {
        const QFileInfo proposed(request.fileName);
        if (proposed.isAbsolute())
            dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
}

int chosenPosition(const QFileDialog& dialog, const FileDialogRequest& request) {
    // Qt's own dialog names the chosen type by what its list shows, a
    // desktop's dialog by the whole filter.
    const QString chosen = dialog.selectedNameFilter();
    for (std::size_t i = 0; i < request.filters.size(); ++i) {
        const NameFilter name = nameFilterOf(request.filters[i]);
        if (chosen == name.filter || chosen == name.shown)
            return static_cast<int>(i) + 1;
    }
    return openingPosition(request);
}

void prepareMessageBox(QMessageBox& box, const MessageRequest& request) {
    box.setWindowTitle(request.title);
    box.setText(request.prompt);
    box.setIcon(iconOf(request.icon));
    const auto buttons = buttonsOf(request.buttons);
    for (const auto& choice : buttons)
        box.addButton(choice.button);
    const auto defaultPos = static_cast<std::size_t>(request.defaultButton);
    box.setDefaultButton(buttons[defaultPos < buttons.size() ? defaultPos : 0].button);
    // The box sizes itself from its layout's minimum width when shown.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionRoom(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

MsgAnswer answerOf(const QMessageBox& box, const MessageRequest& request) {
    const auto buttons = buttonsOf(request.buttons);
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& choice : buttons)
        if (choice.button == clicked)
            return choice.answer;
    return dismissedAnswer(request.buttons);
}

QString QtDesktop::programFolder() const {
    return QCoreApplication::applicationDirPath();
}

QString QtDesktop::runtimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return folder;
}

bool QtDesktop::claimSingleInstance() {
    m_lock = std::make_unique<InstanceLock>(runtimeFolder() + QStringLiteral("/strovane.lock"));
    m_anotherRuns = !m_lock->tryClaim();
    if (m_anotherRuns)
        return false;
    // Listening at once, so a start that comes while this one is still
    // starting is heard; what it asks is held until the window takes it.
    if (!m_server) {
        m_server = std::make_unique<InstanceServer>(runtimeFolder() + QStringLiteral("/strovane.socket"));
        // Without the socket the program still runs alone; later starts say
        // that they could not reach it.
        if (!m_server->listen())
            qWarning("strovane: later starts cannot reach this one: %s", qPrintable(m_server->errorString()));
    }
    return true;
}

void QtDesktop::takeOtherStarts(std::function<void(const QString& video)> handler) {
    if (m_server)
        m_server->setHandler(std::move(handler));
}

std::optional<QString> QtDesktop::handOverToRunningInstance(const QString& video) {
    return strovane::handOverToRunningInstance(runtimeFolder() + QStringLiteral("/strovane.socket"), video);
}

MsgAnswer QtDesktop::messageBox(QWidget* owner, const MessageRequest& request) {
    // A message before the main window shows (the missing splash) has nothing
    // to sit over: unowned, Qt puts it in the middle of the screen.
    QMessageBox box(owner != nullptr && owner->isVisible() ? owner : nullptr);
    prepareMessageBox(box, request);
    box.exec();
    return answerOf(box, request);
}

std::optional<FileDialogAnswer> QtDesktop::fileDialog(QWidget* owner, const FileDialogRequest& request) {
    QFileDialog dialog(owner);
    prepareFileDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileDialogAnswer answer;
    answer.fileName = dialog.selectedFiles().constFirst();
    answer.filterIndex = chosenPosition(dialog, request);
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
    // By the type's own name only, not its aliases: xdg-open looks an
    // application up the same way, and one listed under an alias
    // (application/x-chm) is not found by it.
    if (!applicationsFor({type.name()}, sessionMimeAppsFolders()).isEmpty())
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
