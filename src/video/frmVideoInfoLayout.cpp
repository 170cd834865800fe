// The controls of the video information dialog, placed as the form designer
// placed them (twips, relative to their frame).

#include "video/frmVideoInfo.h"

#include "app/Twips.h"
#include "app/frmmain.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace strovane {

namespace {

// The four rows of the Video and Audio frames, and the columns of a row.
constexpr int RowTop[] = {180, 495, 825, 1150};
// Left fields end at 1305 + 1095 = 2400, 60 twips before the unit column. Right fields end at 3825
// + 1095 = 4920, the same right edge as the wide codec field (1305 + 3615).
constexpr int LeftLabel = 120;
constexpr int LeftField = 1305;
constexpr int UnitAfterLeftField = 2460;
constexpr int RightLabel = 2880;
constexpr int RightField = 3825;
constexpr int FieldWidth = 1095;
constexpr int FieldHeight = 285;
constexpr int WideFieldWidth = 3615;

// Each of the four twips values goes through twipsToPixels on its own. The widget comes back with
// its own type, so callers keep a QLineEdit or QGroupBox without a cast.
template <typename Widget> Widget* place(Widget* widget, int left, int top, int width, int height) {
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
    return widget;
}

// Every value field is made here: read-only, FieldHeight tall, FieldWidth wide unless codecRow
// widens it.
QLineEdit* field(QWidget* frame, int left, int top, int width = FieldWidth) {
    auto* edit = place(new QLineEdit(frame), left, top, width, FieldHeight);
    // It shows figures; there is nothing to type.
    edit->setReadOnly(true);
    return edit;
}

// Dropped 30 twips and 255 tall, the caption's bottom lines up with a 285-tall field at the same
// top.
SkinLabel* caption(QWidget* frame, const QString& text, int left, int top, int width) {
    auto* label = place(new SkinLabel(text, frame), left, top + 30, width, 255);
    // The designer's MS Sans Serif, here its Liberation stand-in.
    label->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    return label;
}

// Left captions are 1305 - 120 - 30 = 1155 twips wide.
QLineEdit* leftPair(QWidget* frame, int row, const QString& text) {
    caption(frame, text, LeftLabel, RowTop[row], LeftField - LeftLabel - 30);
    return field(frame, LeftField, RowTop[row]);
}

// Right captions are 3825 - 2880 - 30 = 915 twips wide.
QLineEdit* rightPair(QWidget* frame, int row, const QString& text) {
    caption(frame, text, RightLabel, RowTop[row], RightField - RightLabel - 30);
    return field(frame, RightField, RowTop[row]);
}

// Row 3 starts at 1150 and ends at 1435, inside both the Video (1485) and Audio (1545) groups.
QLineEdit* codecRow(QWidget* frame) {
    caption(frame, QStringLiteral("Codec name:"), LeftLabel, RowTop[3], LeftField - LeftLabel - 30);
    return field(frame, LeftField, RowTop[3], WideFieldWidth);
}

} // namespace

// QDialog(&owner) makes the main window the Qt parent. m_owner is kept for Form_Load and for the
// refresh on activation, which both reach the main window.
frmVideoInfo::frmVideoInfo(frmmain& owner) : QDialog(&owner), m_owner(&owner) {
    setWindowTitle(QStringLiteral("video information"));
    setObjectName(QStringLiteral("frmVideoInfo"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setMinimumHeight(ClientHeight);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(client);

    buildAttributes(client);
    buildVideo(client);
    buildAudio(client);
    // Close sits between Audio's bottom at 2520 + 1545 = 4065 and the client's 4770-twip height.
    cmdClose = place(new QPushButton(QStringLiteral("&Close"), client), 2640, 4200, 1335, 410);
    // With this as the context object, the connection goes away with the dialog.
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

void frmVideoInfo::buildAttributes(QWidget* client) {
    FrameAttributes = place(new QGroupBox(QStringLiteral("Attributes"), client), 480, 0, 5535, 900);
    caption(FrameAttributes, QStringLiteral("Has Audio:"), 1320, 165, 1215);
    txtHasAudio = field(FrameAttributes, 2640, 165);
    caption(FrameAttributes, QStringLiteral("Has Video:"), 1320, 525, 1215);
    txtHasVideo = field(FrameAttributes, 2640, 525);
    // lblErr fills 3840 to 5415 twips right of the Has fields; LoadVideoInfo writes and clears its
    // text.
    lblErr = place(new SkinLabel(QString(), FrameAttributes), 3840, 180, 1575, 615);
    lblErr->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    lblErr->setWordWrap(true);
    lblErr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void frmVideoInfo::buildVideo(QWidget* client) {
    FrameVideo = place(new QGroupBox(QStringLiteral("Video"), client), 480, 945, 5535, 1485);
    txtVideoDuration = leftPair(FrameVideo, 0, QStringLiteral("Duration"));
    // The ms unit is placed at UnitAfterLeftField on row 0, 60 twips past the duration field's
    // end.
    caption(FrameVideo, QStringLiteral("ms"), UnitAfterLeftField, RowTop[0], 375);
    txtRate = rightPair(FrameVideo, 0, QStringLiteral("Bit Rate:"));
    txtWidth = leftPair(FrameVideo, 1, QStringLiteral("Width:"));
    txtHeight = rightPair(FrameVideo, 1, QStringLiteral("Height:"));
    txtCount = leftPair(FrameVideo, 2, QStringLiteral("Frame Count:"));
    txtFrameRate = rightPair(FrameVideo, 2, QStringLiteral("Frame Rate:"));
    txtVideoFormatString = codecRow(FrameVideo);
}

void frmVideoInfo::buildAudio(QWidget* client) {
    FrameAudio = place(new QGroupBox(QStringLiteral("Audio"), client), 480, 2520, 5535, 1545);
    txtAudioDuration = leftPair(FrameAudio, 0, QStringLiteral("Duration"));
    caption(FrameAudio, QStringLiteral("ms"), UnitAfterLeftField, RowTop[0], 375);
    txtFormatTag = rightPair(FrameAudio, 0, QStringLiteral("FormatTag:"));
    txtFrequency = leftPair(FrameAudio, 1, QStringLiteral("Frequency:"));
    caption(FrameAudio, QStringLiteral("Hz"), UnitAfterLeftField, RowTop[1], 375);
    txtChannels = rightPair(FrameAudio, 1, QStringLiteral("Channels:"));
    txtSamplesCount = leftPair(FrameAudio, 2, QStringLiteral("Samples Count:"));
    txtBitRate = rightPair(FrameAudio, 2, QStringLiteral("BitRate:"));
    // kbps starts at 5010, 90 twips past the right field's end at 4920, and at 450 wide ends at
    // 5460.
    caption(FrameAudio, QStringLiteral("kbps"), 5010, RowTop[2], 450);
    txtFormatString = codecRow(FrameAudio);
}

} // namespace strovane
