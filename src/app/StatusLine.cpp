#include "app/StatusLine.h"

#include "platform/Desktop.h"
#include "platform/MessageBox.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>

namespace strovane {

StatusLine::StatusLine(QStatusBar& bar, Desktop& desktop, QWidget& window)
    : QObject(&bar), m_bar(&bar), m_desktop(&desktop), m_window(&window), m_label(new QLabel(&bar)) {
    m_label->setObjectName(QStringLiteral("statusText"));
    // Where the bar drew its message, 6 px in.
    m_label->setIndent(4);
    m_label->setTextFormat(Qt::PlainText);
    // A permanent item that takes the whole width leaves the bar's own
    // message area empty, so the text is drawn once, by the label.
    bar.addPermanentWidget(m_label, 1);
    m_label->installEventFilter(this);
    connect(&bar, &QStatusBar::messageChanged, this, &StatusLine::follow);

    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &window);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, &StatusLine::openExtractedFolder);
}

void StatusLine::showExtracted(int count, const QString& folder) {
    m_folder = folder;
    m_extractedText = tr("Extracted %n frames to %1", nullptr, count).arg(folder);
    m_bar->showMessage(m_extractedText);
}

void StatusLine::follow(const QString& message) {
    m_offering = !m_extractedText.isEmpty() && message == m_extractedText;
    // Its name is the whole text, read out when it changes.
    m_label->setAccessibleName(message);
    if (m_offering) {
        m_label->setCursor(Qt::PointingHandCursor);
        m_label->setToolTip(tr("Click, or press Ctrl+Shift+O, to open the folder\n%1").arg(m_folder));
        m_label->setAccessibleDescription(tr("Ctrl+Shift+O opens the folder"));
    } else {
        m_label->unsetCursor();
        m_label->setToolTip({});
        m_label->setAccessibleDescription({});
    }
    showFitted();
}

void StatusLine::showFitted() {
    const QString& message = m_label->accessibleName();
    const int width = m_label->contentsRect().width() - m_label->indent();
    // A long folder keeps its end, the folder's own name, in sight.
    m_label->setText(width > 0 ? m_label->fontMetrics().elidedText(message, Qt::ElideMiddle, width)
                               : message);
}

void StatusLine::openExtractedFolder() {
    if (m_folder.isEmpty())
        return;
    if (!QFileInfo(m_folder).isDir()) {
        MsgBox(*m_desktop, m_window, tr("Can't open the folder\n%1\nIt is not there any more.").arg(m_folder),
               MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    // Asked first: the desktop's opener hands a type nothing claims to a web
    // browser rather than refuse it.
    if (!m_desktop->hasViewerFor(m_folder) || !m_desktop->openDocument(m_folder))
        MsgBox(*m_desktop, m_window,
               tr("Can't open the folder\n%1\nThis desktop has no file manager set up to show it.")
                   .arg(m_folder),
               MsgButtons::OK, MsgIcon::Exclamation);
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_label) {
        if (event->type() == QEvent::Resize) {
            showFitted();
        } else if (event->type() == QEvent::MouseButtonRelease && m_offering &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                   m_label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            openExtractedFolder();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace strovane
