/*
 * A modal dialog takes a frame number or time as text, parses it with parseFramePoint when OK is
 * pressed, and stays open with a message until the text parses; ask runs it through the desktop
 * and returns that place, or nullopt on cancel.
 */
#include "video/GoToBox.h"

#include "media/pipeline/FramePointText.h"
#include "platform/Desktop.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace strovane {

GoToBox::GoToBox(QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit(this)), m_problem(new QLabel(this)) {
    setWindowTitle(tr("Go to"));
    setObjectName(QStringLiteral("goToBox"));
    auto* prompt = new QLabel(tr("&Frame number or time (such as 2000, 1:23.456 or 83456ms):"), this);
    // The ampersand in the prompt gives it a mnemonic key that moves focus to the edit through
    // this buddy.
    prompt->setBuddy(m_edit);
    m_edit->setObjectName(QStringLiteral("goToEdit"));
    m_edit->setAccessibleName(tr("Frame number or time"));
    m_problem->setObjectName(QStringLiteral("goToProblem"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK reaches the overridden accept, which parses before it lets the dialog close.
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToBox::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GoToBox::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_edit);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
}

void GoToBox::accept() {
    // m_place is overwritten on every press, so a failed parse leaves it empty.
    m_place = parseFramePoint(m_edit->text().toStdString());
    if (!m_place) {
        // The box stays open with the text, so it can be mended.
        m_problem->setText(
            tr("\"%1\" is neither a frame number from 1 nor a time such as 1:23.456 or 83456ms.")
                .arg(m_edit->text()));
        m_problem->show();
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    QDialog::accept();
}

std::optional<FramePoint> GoToBox::ask(Desktop& desktop, QWidget* owner) {
    GoToBox box(owner);
    if (desktop.runModal(box) != QDialog::Accepted)
        return std::nullopt;
    // Accepted means accept parsed the text, so place holds a value here.
    return box.place();
}

} // namespace strovane
