// The controls of the video information dialog, placed as the form designer
// placed them (twips, relative to their frame).

#include "video/VideoInfoDialog.h"

#include "platform/Twips.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace strovane {

namespace {

// The four rows of the Video and Audio frames, and the columns of a row. The
// fields and their units sit 3 to 4 px right of where they were drawn, so
// "Samples Count:" and "Frame Rate:" do not touch their fields, nor the
// audio bit rate field its "kbps".
constexpr int RowTop[] = {180, 495, 825, 1150};
// Columns are in twips from the frame's left edge. A left field ends at 1365 + 1095 = 2460, so its
// unit caption at 2520 sits 60 twips past it. A right field ends at 3885 + 1095 = 4980.
constexpr int LeftLabel = 120;
constexpr int LeftField = 1365;
constexpr int UnitAfterLeftField = 2520;
constexpr int RightLabel = 2880;
constexpr int RightField = 3885;
constexpr int FieldWidth = 1095;
constexpr int FieldHeight = 285;
// The codec field runs from LeftField to 1365 + 3555 = 4920, under both columns of the rows above
// it.
constexpr int WideFieldWidth = 3555;

// Every value field is created here, read-only and FieldHeight tall; only codecRow passes a width
// other than FieldWidth.
QLineEdit* field(QWidget* frame, int left, int top, int width = FieldWidth) {
    auto* edit = place(new QLineEdit(frame), left, top, width, FieldHeight);
    // It shows figures; there is nothing to type.
    edit->setReadOnly(true);
    return edit;
}

// The label starts 30 twips lower and is 255 tall, so its bottom meets the bottom of a 285-tall
// field placed at the same top.
SkinLabel* caption(QWidget* frame, const QString& text, int left, int top, int width) {
    auto* label = place(new SkinLabel(text, frame), left, top + 30, width, 255);
    // The designer's MS Sans Serif, here its Liberation stand-in.
    label->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    return label;
}

// The caption fills the gap up to the field, less 30 twips: 1365 - 120 - 30 = 1215 twips wide.
QLineEdit* leftPair(QWidget* frame, int row, const QString& text) {
    caption(frame, text, LeftLabel, RowTop[row], LeftField - LeftLabel - 30);
    return field(frame, LeftField, RowTop[row]);
}

// Right captions get 3885 - 2880 - 30 = 975 twips, less room than the left ones.
QLineEdit* rightPair(QWidget* frame, int row, const QString& text) {
    caption(frame, text, RightLabel, RowTop[row], RightField - RightLabel - 30);
    return field(frame, RightField, RowTop[row]);
}

QLineEdit* codecRow(QWidget* frame) {
    // A free function has no tr of its own, so the text goes through the dialog's context. The row
    // at RowTop[3] = 1150 ends at 1435, inside both groups.
    caption(frame, VideoInfoDialog::tr("Codec name:"), LeftLabel, RowTop[3], LeftField - LeftLabel - 30);
    return field(frame, LeftField, RowTop[3], WideFieldWidth);
}

} // namespace

// Controls are children of client with fixed geometry. The zero-margin layout lets client fill the
// dialog, and its minimum height holds the dialog at least ClientHeight tall.
VideoInfoDialog::VideoInfoDialog(const VideoInfoHost& host) : QDialog(host.window), m_host(host) {
    setWindowTitle(tr("video information"));
    setObjectName(QStringLiteral("videoInfoDialog"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setMinimumHeight(ClientHeight);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(client);

    // The groups stack down the client: Attributes from 0 to 900, Video from 945 to 2430, Audio
    // from 2520 to 4065 twips, with Close below at 4200.
    buildAttributes(client);
    buildVideo(client);
    buildAudio(client);
    closeButton = place(new QPushButton(tr("&Close"), client), 2640, 4200, 1335, 410);
    // With this as the context object, the connection is dropped when the dialog is destroyed.
    connect(closeButton, &QPushButton::clicked, this, [this] { dismiss(); });
    // This must run after every build call and after closeButton is made, since it dereferences
    // each pointer in its table.
    nameControls();
}

void VideoInfoDialog::nameControls() {
    // The fields have no caption of their own; a screen reader needs the one
    // beside them, and the group's where Video and Audio share a caption.
    const struct {
        QWidget* control;
        const char* objectName;
        const char* accessibleName;
    } controls[] = {
        {attributesGroup, "attributesGroup", QT_TR_NOOP("Attributes")},
        {hasAudioField, "hasAudioField", QT_TR_NOOP("Has Audio")},
        {hasVideoField, "hasVideoField", QT_TR_NOOP("Has Video")},
        {errorLabel, "errorLabel", QT_TR_NOOP("Error")},
        {videoGroup, "videoGroup", QT_TR_NOOP("Video")},
        {videoDurationField, "videoDurationField", QT_TR_NOOP("Video duration in ms")},
        {videoBitRateField, "videoBitRateField", QT_TR_NOOP("Video bit rate")},
        {widthField, "widthField", QT_TR_NOOP("Width")},
        {heightField, "heightField", QT_TR_NOOP("Height")},
        {frameCountField, "frameCountField", QT_TR_NOOP("Frame Count")},
        {frameRateField, "frameRateField", QT_TR_NOOP("Frame Rate")},
        {videoCodecField, "videoCodecField", QT_TR_NOOP("Video codec name")},
        {audioGroup, "audioGroup", QT_TR_NOOP("Audio")},
        {audioDurationField, "audioDurationField", QT_TR_NOOP("Audio duration in ms")},
        {formatTagField, "formatTagField", QT_TR_NOOP("Audio format tag")},
        {frequencyField, "frequencyField", QT_TR_NOOP("Frequency in Hz")},
        {channelsField, "channelsField", QT_TR_NOOP("Channels")},
        {samplesCountField, "samplesCountField", QT_TR_NOOP("Samples Count")},
        {audioBitRateField, "audioBitRateField", QT_TR_NOOP("Audio bit rate in kbps")},
        {audioCodecField, "audioCodecField", QT_TR_NOOP("Audio codec name")},
        {closeButton, "closeButton", QT_TR_NOOP("Close")},
    };
    // QT_TR_NOOP only marks the strings for extraction; tr translates them here at run time, in
    // the dialog's context.
    for (const auto& entry : controls) {
        entry.control->setObjectName(QLatin1String(entry.objectName));
        entry.control->setAccessibleName(tr(entry.accessibleName));
    }
}

void VideoInfoDialog::buildAttributes(QWidget* client) {
    // The Has captions run from 1320 to 2535 and their fields start at 2640, 105 twips apart.
    attributesGroup = place(new QGroupBox(tr("Attributes"), client), 480, 0, 5535, 900);
    caption(attributesGroup, tr("Has Audio:"), 1320, 165, 1215);
    hasAudioField = field(attributesGroup, 2640, 165);
    caption(attributesGroup, tr("Has Video:"), 1320, 525, 1215);
    hasVideoField = field(attributesGroup, 2640, 525);
    // The error text sits right of the two Has fields, from 3840 to 5415 twips. It wraps and is
    // top-aligned, so a long message fills its 615-twip height from the top.
    errorLabel = place(new SkinLabel(QString(), attributesGroup), 3840, 180, 1575, 615);
    errorLabel->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    errorLabel->setWordWrap(true);
    errorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void VideoInfoDialog::buildVideo(QWidget* client) {
    videoGroup = place(new QGroupBox(tr("Video"), client), 480, 945, 5535, 1485);
    videoDurationField = leftPair(videoGroup, 0, tr("Duration"));
    // The unit goes in the left column's unit slot; in Video, only Duration has one.
    caption(videoGroup, tr("ms"), UnitAfterLeftField, RowTop[0], 375);
    videoBitRateField = rightPair(videoGroup, 0, tr("Bit Rate:"));
    widthField = leftPair(videoGroup, 1, tr("Width:"));
    heightField = rightPair(videoGroup, 1, tr("Height:"));
    frameCountField = leftPair(videoGroup, 2, tr("Frame Count:"));
    frameRateField = rightPair(videoGroup, 2, tr("Frame Rate:"));
    videoCodecField = codecRow(videoGroup);
}

void VideoInfoDialog::buildAudio(QWidget* client) {
    // At 1545 twips, Audio is 60 taller than Video; it has an extra unit caption for kbps on row
    // 2.
    audioGroup = place(new QGroupBox(tr("Audio"), client), 480, 2520, 5535, 1545);
    audioDurationField = leftPair(audioGroup, 0, tr("Duration"));
    caption(audioGroup, tr("ms"), UnitAfterLeftField, RowTop[0], 375);
    formatTagField = rightPair(audioGroup, 0, tr("FormatTag:"));
    frequencyField = leftPair(audioGroup, 1, tr("Frequency:"));
    caption(audioGroup, tr("Hz"), UnitAfterLeftField, RowTop[1], 375);
    channelsField = rightPair(audioGroup, 1, tr("Channels:"));
    samplesCountField = leftPair(audioGroup, 2, tr("Samples Count:"));
    audioBitRateField = rightPair(audioGroup, 2, tr("BitRate:"));
    // kbps follows the right field's end at 4980. At 5055 and 375 wide, it ends at 5430, inside
    // the group's 5535.
    caption(audioGroup, tr("kbps"), 5055, RowTop[2], 435);
    audioCodecField = codecRow(audioGroup);
}

} // namespace strovane
