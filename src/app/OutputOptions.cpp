// The output options: format, interval and folder. Each handler copies its
// control's value into the state field the stored settings are written from.

#include "app/browse.h"
#include "app/frmmain.h"

#include "platform/ControlChange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace strovane {

void frmmain::connectOutputHandlers() {
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    // activated: the user's choice, also of the entry already shown.
    connect(cmbFormat, &QComboBox::activated, this, [this] { cmbFormat_Click(); });
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmmain::Check1_Click() {
    const bool checked = Check1->isChecked();
    Combo1->setEnabled(checked);
    Command1->setEnabled(checked);
}

void frmmain::cmbFormat_Click() {
    OutFormat = cmbFormat->currentText();
}

void frmmain::Combo1_Click() {
    TimeInterval = Combo1->currentText();
}

void frmmain::txtOutPath_Change() {
    OutPath = txtOutPath->text();
}

void frmmain::Command2_Click() {
    const QString folder = browse::PickFolder(*m_desktop, this);
    if (!folder.isEmpty())
        setTextAndRun(*txtOutPath, folder, [this] { txtOutPath_Change(); });
}

} // namespace strovane
