/*
 * Builds the main window. A fixed-size client widget sits in a zero-margin layout, and every
 * control is placed on it by designer geometry in twips through place(). Then come the skin
 * engine, the two timers and the status bar. The handlers are connected last, once every control
 * they name exists. Controls are parented to the client or to a group box, so Qt's parent
 * ownership deletes them with the window. Closing runs Form_Unload before the close is accepted.
 */
#include "app/frmmain.h"

#include "app/Twips.h"
#include "platform/SkinForm.h"
#include "video/VideoView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace strovane {

namespace {

// Designer positions and sizes are in twips, relative to the container.
template <typename Widget> Widget* place(Widget* widget, int left, int top, int width, int height) {
    // Each of the four values is rounded on its own, e.g. left 90 twips gives (90+7)/15 = 6 px and
    // width 6315 gives 6322/15 = 421 px.
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
    return widget;
}

QPushButton* button(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    return place(new QPushButton(caption, parent), left, top, width, height);
}

// Every label gets this font set directly, whatever the application font is.
SkinLabel* label(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    auto* skinned = place(new SkinLabel(caption, parent), left, top, width, height);
    // The labels' designer font: Arial 8.25 pt, here its metric twin.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    skinned->setFont(font);
    return skinned;
}

// Entries are added in the given order, so an entry's index is its position in the list.
QComboBox* list(QWidget* parent, const QStringList& entries, int left, int top, int width, int height) {
    auto* combo = place(new QComboBox(parent), left, top, width, height);
    combo->addItems(entries);
    return combo;
}

} // namespace

// Members initialise in declaration order, so CommonDialog, declared before m_desktop, is given
// the desktop from the parameter rather than from m_desktop.
frmmain::frmmain(Desktop& desktop, QWidget* parent)
    : QWidget(parent), CommonDialog(desktop, this), m_desktop(&desktop), m_client(new QWidget(this)) {
    setWindowTitle(ProgramTitle());
    setWindowIcon(QIcon(desktop.programFolder() + QStringLiteral("/strovane.png")));
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setFixedSize(ClientWidth, ClientHeight);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // With SetFixedSize the window takes its size from the fixed 439×523 client and cannot be
    // resized around it.
    frame->setSizeConstraint(QLayout::SetFixedSize);
    frame->addWidget(m_client);

    // Created before the controls are built and owned by the window.
    Skin = new SkinEngine(this);
    buildInputControls(m_client);
    buildPreviewControls(m_client);

    // Only the intervals are set here: 50 ms allows up to 20 ticks a second, and 200 ms allows 5.
    // Neither timer is started.
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    Timer2 = new QTimer(this);
    Timer2->setInterval(200);

    // Fills the client's bottom strip: top (7560+7)/15 = 504 px plus height (285+7)/15 = 19 px
    // ends at 523 = ClientHeight, and width (6585+7)/15 = 439 = ClientWidth.
    StatusBar = place(new QStatusBar(m_client), 0, 7560, 6585, 285);
    // No grip, as the window has a fixed size.
    StatusBar->setSizeGripEnabled(false);

    // Connected after every control and the skin engine exist, since the handlers are hooked to
    // their signals.
    connectOutputHandlers();
    connect(Skin, &SkinEngine::elementActivated, this, &frmmain::Skin_ClickElement);
    connectPreviewHandlers();
    connectExportHandlers();
}

frmmain::~frmmain() = default;

void frmmain::buildInputControls(QWidget* client) {
    // Children of a group box are placed relative to the box, not to the client.
    FrameInputFile = place(new QGroupBox(QStringLiteral("Input Video File:"), client), 90, 150, 6315, 795);
    cmdFile = button(FrameInputFile, QStringLiteral("   Browse"), 4890, 240, 1335, 410);
    txtFile = place(new QLineEdit(FrameInputFile), 180, 230, 4635, 350);
    // Shows the chosen path; only the Browse button writes it.
    txtFile->setEnabled(false);

    Frame3 = place(new QGroupBox(QStringLiteral("File Information"), client), 120, 930, 6285, 795);
    LabelFrameCount = label(Frame3, QStringLiteral("Frame Count:"), 240, 375, 1815, 255);
    LabelFrameWidth = label(Frame3, QStringLiteral("Frame Width:"), 2280, 375, 2175, 255);
    LabelFrameHeight = label(Frame3, QStringLiteral("Frame Height:"), 4440, 375, 1695, 255);
}

void frmmain::buildPreviewControls(QWidget* client) {
    FrameView = place(new QGroupBox(client), 105, 1650, 6315, 5985);
    QWidget* view = FrameView;
    SkinLabel3 = label(view, QStringLiteral("Preview Type:"), 180, 255, 1335, 255);
    // Eight entries; applyVideoSize reads the chosen one.
    ComboVideoSize = list(view,
                          {QStringLiteral("0  Shrink To Fit"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                           QStringLiteral("7")},
                          1560, 240, 1485, 315);
    SkinLabel4 = label(view, QStringLiteral("output format:"), 3240, 240, 1215, 255);
    cmbFormat =
        list(view,
             {QStringLiteral("BMP"), QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("JPEG"),
              QStringLiteral("EMF"), QStringLiteral("WMF"), QStringLiteral("PCX"), QStringLiteral("TGA"),
              QStringLiteral("j2k"), QStringLiteral("ras")},
             4440, 240, 1455, 315);
    // The preview area: (67/15, 802/15) = (4, 53) px, sized 411×126 px.
    VideoView1 = place(new VideoView(view), 60, 795, 6165, 1890);
    Slider1 = place(new QSlider(Qt::Horizontal, view), 105, 2700, 6015, 330);
    // Positions run 0 to 100: one per arrow step, five per page step, with a tick every five.
    Slider1->setRange(0, 100);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setTickInterval(5);

    // Only the box shows; the caption lies beyond the control's width.
    Check1 = place(new QCheckBox(QStringLiteral("Check1"), view), 210, 3285, 255, 300);
    SkinLabel1 = label(view, QStringLiteral("save an image after each :"), 480, 3315, 1935, 375);
    // The second entry's text is "20 frames" followed by 13 spaces, and code reading that entry's
    // text sees them.
    Combo1 = list(view,
                  {QStringLiteral("10 frames"), QStringLiteral("20 frames") + QString(13, QLatin1Char(' ')),
                   QStringLiteral("30 frames")},
                  2400, 3315, 2295, 315);
    // No entry is chosen until the user picks one.
    Combo1->setCurrentIndex(-1);
    SkinLabel2 = label(view, QStringLiteral("output folder :"), 1080, 3675, 1215, 375);
    txtOutPath = place(new QLineEdit(view), 2400, 3675, 2295, 375);
    // The user cannot type here; code can still set its text.
    txtOutPath->setReadOnly(true);
    Command2 = button(view, QStringLiteral("Browse"), 4800, 3660, 1335, 410);

    // Created before the three buttons it surrounds, so it stays behind them.
    Frame1 = place(new QGroupBox(view), 240, 4005, 5895, 855);
    play = button(view, QStringLiteral("play"), 480, 4275, 1455, 435);
    Command1 = button(view, QStringLiteral("play and save per frames"), 2040, 4275, 2055, 435);
    cmdstop = button(view, QStringLiteral("stop playing or saving "), 4200, 4275, 1815, 435);
    cmdSavePictureAs = button(view, QStringLiteral("Save Frame To File "), 1185, 4965, 2025, 435);
    Command3 = button(view, QStringLiteral("Extract all frames"), 3435, 4995, 1455, 435);
    Command5 = button(view, QStringLiteral(" video information"), 2355, 5475, 1695, 435);
    // Never shown: their handlers serve as the next-frame step and the
    // per-frame writer.
    cmdNextFrame = button(view, QStringLiteral("Next Frame"), 150, 5655, 1305, 435);
    cmdNextFrame->hide();
    Command4 = button(view, QStringLiteral("Command4"), 4560, 3060, 855, 375);
    Command4->hide();
}

// The qualified name is needed because this member hides the free function of the same name; it
// passes this window's skin engine.
void frmmain::SkinForm(QWidget* frm) {
    strovane::SkinForm(*Skin, frm);
}

// Nothing here refuses the close: the window always closes after Form_Unload.
void frmmain::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

} // namespace strovane
