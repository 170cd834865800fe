/*
 * Builds the about box's fixed-size client area with its four labels and OK button, then dresses
 * it from the skin file before it is shown. The constructor only lays out and names the controls;
 * start() checks that the skin file exists, loads it into the box's own SkinEngine, skins the
 * window, then each control, and fills in the version and title text last. showModal makes a fresh
 * box on each call and runs it only when start() returned true.
 */
#include "about/AboutBox.h"

#include "about/Version.h"
#include "platform/Twips.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace strovane {

namespace {

// Places a SkinLabel on parent at the given left, top, width and height through place, and gives
// it an 8-point font.
SkinLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height) {
    auto* skinned = place(new SkinLabel(text, parent), left, top, width, height);
    // The designer's MS Sans Serif, here its Liberation stand-in.
    skinned->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    return skinned;
}

} // namespace

AboutBox::AboutBox(Desktop& desktop, QWidget* owner, SkinFormer skinForm)
    : QDialog(owner), m_desktop(&desktop), m_skinForm(std::move(skinForm)) {
    setWindowTitle(tr("About"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ClientWidth, ClientHeight);
    // No margins, so the client sits at the window's top left; the skin's margins, read in
    // start(), are what frames it.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(client, 0, Qt::AlignLeft | Qt::AlignTop);

    titleLabel = label(client, tr("Application Title"), 240, 270, 2175, 240);
    versionLabel = label(client, tr("Version"), 240, 690, 2415, 240);
    disclaimerLabel = label(client,
                            tr("Strovane is provided as it is, without warranty of any kind. The maker "
                               "accepts no liability for lost data or other damage arising from its use. "
                               "Keep copies of your videos."),
                            120, 1005, 6015, 975);
    // Without wrapping, the three-sentence notice would run on one line past the box's width
    // instead of filling its 975-high area.
    disclaimerLabel->setWordWrap(true);
    // Addresses read the same in every language.
    addressLabel =
        label(client, QStringLiteral("https://halvorix.example/strovane\nsupport@halvorix.example"), 225,
              2175, 5460, 450);
    okButton = place(new QPushButton(tr("OK"), client), 2640, 2760, 1335, 410);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Parented to the box, so the engine goes when the box does; start() is what loads a file into
    // it.
    skin = new SkinEngine(this);

    setObjectName(QStringLiteral("aboutBox"));
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    disclaimerLabel->setObjectName(QStringLiteral("disclaimerLabel"));
    addressLabel->setObjectName(QStringLiteral("addressLabel"));
    okButton->setObjectName(QStringLiteral("okButton"));
}

bool AboutBox::start() {
    // Only the width is fixed before skinning; the height waits until the skin has set the
    // window's margins.
    setFixedWidth(OuterWidth);
    // Made on the first start() only, and kept for any later call.
    if (!m_fileSystem)
        m_fileSystem = std::make_unique<FileSystem>();
    const QString skinPath = m_desktop->programFolder() + QStringLiteral("/strovane.skn");
    // On a missing file the box stays unshown: the message is given and showModal skips runModal.
    if (!m_fileSystem->FileExists(skinPath)) {
        MsgBox(*m_desktop, this, tr("Can't load skin file"), MsgButtons::OK);
        return false;
    }
    skin->SkinLoadFile(skinPath);
    skin->SkinApply(this, QStringLiteral("smallwin"));
    // For example, margins of 20 above and 5 below give a fixed height of 225 + 20 + 5 = 250.
    const QMargins edge = contentsMargins();
    setFixedSize(OuterWidth, ClientHeight + edge.top() + edge.bottom());
    // The owner's former runs after the window skin and before the per-control skins below, which
    // therefore have the last word on those controls.
    if (m_skinForm)
        m_skinForm(this);
    for (SkinLabel* skinned : {titleLabel, versionLabel, disclaimerLabel, addressLabel})
        skin->SkinApply(skinned, QStringLiteral("Label"));
    skin->SkinApply(okButton, QStringLiteral("DefaultButt"));

    versionLabel->setText(
        versionLine(STROVANE_VERSION_MAJOR, STROVANE_VERSION_MINOR, STROVANE_VERSION_PATCH));
    titleLabel->setText(programTitle());
    return true;
}

// The box lives on the stack for this call only, and runModal is reached only when start()
// succeeded.
void AboutBox::showModal(Desktop& desktop, QWidget* owner, SkinFormer skinForm) {
    // Built afresh on each opening, so it keeps nothing between them.
    AboutBox box(desktop, owner, std::move(skinForm));
    if (box.start())
        desktop.runModal(box);
}

} // namespace strovane
