// The output options: format, interval and folder. Each handler copies its
// control's value into the state field the stored settings are written from.

#include "app/MainWindow.h"
#include "app/browse.h"

#include "platform/ControlChange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace strovane {

void MainWindow::connectOutputHandlers() {
    connect(saveEveryCheck, &QCheckBox::clicked, this, [this] { saveEveryToggled(); });
    // activated: the user's choice, also of the entry already shown.
    connect(formatCombo, &QComboBox::activated, this, [this] { formatChosen(); });
    connect(intervalCombo, &QComboBox::activated, this, [this] { intervalChosen(); });
    connect(browseFolderButton, &QPushButton::clicked, this, [this] { chooseOutputFolder(); });
}

void MainWindow::saveEveryToggled() {
    const bool checked = saveEveryCheck->isChecked();
    intervalCombo->setEnabled(checked);
    playAndSaveButton->setEnabled(checked);
}

void MainWindow::formatChosen() {
    settings.format = formatCombo->currentText();
}

void MainWindow::intervalChosen() {
    settings.interval = intervalCombo->currentText();
}

void MainWindow::outputFolderChanged() {
    settings.outputFolder = outputFolderEdit->text();
}

void MainWindow::chooseOutputFolder() {
    const QString folder = browse::PickFolder(*m_desktop, this);
    if (!folder.isEmpty())
        setTextAndRun(*outputFolderEdit, folder, [this] { outputFolderChanged(); });
}

} // namespace strovane
