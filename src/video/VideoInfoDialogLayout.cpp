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
constexpr int LeftLabel = 120;
constexpr int LeftField = 1365;
constexpr int UnitAfterLeftField = 2520;
constexpr int RightLabel = 2880;
constexpr int RightField = 3885;
constexpr int FieldWidth = 1095;
constexpr int FieldHeight = 285;
constexpr int WideFieldWidth = 3555;

QLineEdit* field(QWidget* frame, int left, int top, int width = FieldWidth) {
    auto* edit = place(new QLineEdit(frame), left, top, width, FieldHeight);
    // It shows figures; there is nothing to type.
    edit->setReadOnly(true);
    return edit;
}

SkinLabel* caption(QWidget* frame, const QString& text, int left, int top, int width) {
    auto* label = place(new SkinLabel(text, frame), left, top + 30, width, 255);
    // The designer's MS Sans Serif, here its Liberation stand-in.
    label->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    return label;
}

QLineEdit* leftPair(QWidget* frame, int row, const QString& text) {
    caption(frame, text, LeftLabel, RowTop[row], LeftField - LeftLabel - 30);
    return field(frame, LeftField, RowTop[row]);
}

QLineEdit* rightPair(QWidget* frame, int row, const QString& text) {
    caption(frame, text, RightLabel, RowTop[row], RightField - RightLabel - 30);
    return field(frame, RightField, RowTop[row]);
}

QLineEdit* codecRow(QWidget* frame) {
    caption(frame, QStringLiteral("Codec name:"), LeftLabel, RowTop[3], LeftField - LeftLabel - 30);
    return field(frame, LeftField, RowTop[3], WideFieldWidth);
}

} // namespace

VideoInfoDialog::VideoInfoDialog(const VideoInfoHost& host) : QDialog(host.window), m_host(host) {
    setWindowTitle(QStringLiteral("video information"));
    setObjectName(QStringLiteral("videoInfoDialog"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setMinimumHeight(ClientHeight);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(client);

    buildAttributes(client);
    buildVideo(client);
    buildAudio(client);
    closeButton = place(new QPushButton(QStringLiteral("&Close"), client), 2640, 4200, 1335, 410);
    connect(closeButton, &QPushButton::clicked, this, [this] { dismiss(); });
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
        {attributesGroup, "attributesGroup", "Attributes"},
        {hasAudioField, "hasAudioField", "Has Audio"},
        {hasVideoField, "hasVideoField", "Has Video"},
        {errorLabel, "errorLabel", "Error"},
        {videoGroup, "videoGroup", "Video"},
        {videoDurationField, "videoDurationField", "Video duration in ms"},
        {videoBitRateField, "videoBitRateField", "Video bit rate"},
        {widthField, "widthField", "Width"},
        {heightField, "heightField", "Height"},
        {frameCountField, "frameCountField", "Frame Count"},
        {frameRateField, "frameRateField", "Frame Rate"},
        {videoCodecField, "videoCodecField", "Video codec name"},
        {audioGroup, "audioGroup", "Audio"},
        {audioDurationField, "audioDurationField", "Audio duration in ms"},
        {formatTagField, "formatTagField", "Audio format tag"},
        {frequencyField, "frequencyField", "Frequency in Hz"},
        {channelsField, "channelsField", "Channels"},
        {samplesCountField, "samplesCountField", "Samples Count"},
        {audioBitRateField, "audioBitRateField", "Audio bit rate in kbps"},
        {audioCodecField, "audioCodecField", "Audio codec name"},
        {closeButton, "closeButton", "Close"},
    };
    for (const auto& entry : controls) {
        entry.control->setObjectName(QLatin1String(entry.objectName));
        entry.control->setAccessibleName(QLatin1String(entry.accessibleName));
    }
}

void VideoInfoDialog::buildAttributes(QWidget* client) {
    attributesGroup = place(new QGroupBox(QStringLiteral("Attributes"), client), 480, 0, 5535, 900);
    caption(attributesGroup, QStringLiteral("Has Audio:"), 1320, 165, 1215);
    hasAudioField = field(attributesGroup, 2640, 165);
    caption(attributesGroup, QStringLiteral("Has Video:"), 1320, 525, 1215);
    hasVideoField = field(attributesGroup, 2640, 525);
    errorLabel = place(new SkinLabel(QString(), attributesGroup), 3840, 180, 1575, 615);
    errorLabel->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    errorLabel->setWordWrap(true);
    errorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void VideoInfoDialog::buildVideo(QWidget* client) {
    videoGroup = place(new QGroupBox(QStringLiteral("Video"), client), 480, 945, 5535, 1485);
    videoDurationField = leftPair(videoGroup, 0, QStringLiteral("Duration"));
    caption(videoGroup, QStringLiteral("ms"), UnitAfterLeftField, RowTop[0], 375);
    videoBitRateField = rightPair(videoGroup, 0, QStringLiteral("Bit Rate:"));
    widthField = leftPair(videoGroup, 1, QStringLiteral("Width:"));
    heightField = rightPair(videoGroup, 1, QStringLiteral("Height:"));
    frameCountField = leftPair(videoGroup, 2, QStringLiteral("Frame Count:"));
    frameRateField = rightPair(videoGroup, 2, QStringLiteral("Frame Rate:"));
    videoCodecField = codecRow(videoGroup);
}

void VideoInfoDialog::buildAudio(QWidget* client) {
    audioGroup = place(new QGroupBox(QStringLiteral("Audio"), client), 480, 2520, 5535, 1545);
    audioDurationField = leftPair(audioGroup, 0, QStringLiteral("Duration"));
    caption(audioGroup, QStringLiteral("ms"), UnitAfterLeftField, RowTop[0], 375);
    formatTagField = rightPair(audioGroup, 0, QStringLiteral("FormatTag:"));
    frequencyField = leftPair(audioGroup, 1, QStringLiteral("Frequency:"));
    caption(audioGroup, QStringLiteral("Hz"), UnitAfterLeftField, RowTop[1], 375);
    channelsField = rightPair(audioGroup, 1, QStringLiteral("Channels:"));
    samplesCountField = leftPair(audioGroup, 2, QStringLiteral("Samples Count:"));
    audioBitRateField = rightPair(audioGroup, 2, QStringLiteral("BitRate:"));
    caption(audioGroup, QStringLiteral("kbps"), 5055, RowTop[2], 435);
    audioCodecField = codecRow(audioGroup);
}

} // namespace strovane
