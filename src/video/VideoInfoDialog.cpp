// The video information dialog's behaviour: loading, the refresh on
// activation, closing, and reading a file's properties.

#include "video/VideoInfoDialog.h"

#include "media/video/VideoFile.h"
#include "platform/Desktop.h"
#include "platform/SkinEngine.h"
#include "platform/SkinForm.h"
#include "video/FrameCountNotice.h"
#include "video/VideoFailure.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace strovane {

namespace {

QString number(std::int64_t value) {
    return QString::number(value);
}

QString truth(bool value) {
    return value ? VideoInfoDialog::tr("True") : VideoInfoDialog::tr("False");
}

// The codec, and for HDR video its dynamic range and primaries beside it:
// "hevc, HDR (HLG), BT.2020". The dialog has no row to spare for them.
QString codecText(const VideoFile& file) {
    QString text = QString::fromStdString(file.VideoCodecName());
    if (const std::string range = file.VideoDynamicRange(); !range.empty()) {
        text += QStringLiteral(", ") + QString::fromStdString(range);
        if (const std::string primaries = file.VideoPrimaries(); !primaries.empty())
            text += QStringLiteral(", ") + QString::fromStdString(primaries);
    }
    return text;
}

} // namespace

QString generalNumber(double value, const QLocale& locale) {
    QLocale general = locale;
    general.setNumberOptions(QLocale::OmitGroupSeparator);
    return general.toString(value, 'g', 15);
}

VideoInfoDialog::~VideoInfoDialog() = default;

void VideoInfoDialog::showFor(const VideoInfoHost& host) {
    if (host.videoPathEdit->text().isEmpty())
        return;
    auto* dialog = host.window->findChild<VideoInfoDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new VideoInfoDialog(host);
        dialog->start();
    }
    dialog->showModal();
    // Closed by its frame rather than hidden: it goes, fields and all.
    if (dialog->unloaded())
        delete dialog;
}

void VideoInfoDialog::start() {
    setFixedWidth(OuterWidth);
    m_host.skin->SkinLoadFile(m_host.desktop->programFolder() + QStringLiteral("/strovane.skn"));
    m_host.skin->SkinApply(this, QStringLiteral("smallwin"));
    const QMargins edge = contentsMargins();
    setFixedSize(OuterWidth, ClientHeight + edge.top() + edge.bottom());
    skinForm(*m_host.skin, this);
}

void VideoInfoDialog::showModal() {
    const QScopedValueRollback showing(m_showing, true);
    m_host.desktop->runModal(*this);
}

bool VideoInfoDialog::event(QEvent* event) {
    // Reading pumps events once; an activation arriving then is the same one.
    if (event->type() == QEvent::WindowActivate && m_showing && !m_loading) {
        const QScopedValueRollback loading(m_loading, true);
        loadVideoInfo(m_host.videoPathEdit->text());
    }
    return QDialog::event(event);
}

void VideoInfoDialog::closeEvent(QCloseEvent* event) {
    // Closed by its frame: the window is unloaded, and the next opening
    // starts from a new one with empty fields.
    m_unloaded = true;
    QDialog::closeEvent(event);
}

void VideoInfoDialog::dismiss() {
    errorLabel->clear();
    m_reportedFailure.clear();
    hide();
}

void VideoInfoDialog::loadVideoInfo(const QString& path) {
    QCoreApplication::processEvents();
    video = std::make_shared<VideoFile>();
    ++m_loads;
    m_countPending = false;
    try {
        video->Open(QFile::encodeName(path).toStdString());
        readInto(*video);
        if (!m_countPending)
            video->Close();
    } catch (const std::exception& error) {
        video->Close();
        const QString text = videoFailureText(path, error);
        errorLabel->setText(text);
        errorLabel->setToolTip(text);
        // The message box takes the activation away; coming back re-reads the
        // file, and the same failure is not told twice in a row.
        if (text != m_reportedFailure) {
            m_reportedFailure = text;
            MsgBox(*m_host.desktop, this, text, MsgButtons::OK, MsgIcon::Critical);
        }
        return;
    }
    m_reportedFailure.clear();
    errorLabel->clear();
    errorLabel->setToolTip(QString());
}

void VideoInfoDialog::takeFrameCount(int count) {
    frameCountField->setText(number(count));
    videoDurationField->setText(number(video->VideoDuration()));
    videoBitRateField->setText(number(video->VideoBitrate()));
    frameRateField->setText(generalNumber(video->FrameRate())); // frames over length, where timed one by one
    m_countPending = false;
    video->Close();
}

void VideoInfoDialog::readInto(VideoFile& file) {
    if (file.HasVideo()) {
        videoCodecField->setText(codecText(file));
        videoDurationField->setText(number(file.VideoDuration()));
        videoBitRateField->setText(number(file.VideoBitrate()));
        frameRateField->setText(generalNumber(file.FrameRate()));
        if (const std::optional<int> known = file.KnownFrameCount()) {
            frameCountField->setText(number(*known));
        } else {
            // The exact count, length and bit rate come with the pass over
            // the whole file, which the window's thread does not wait for:
            // they fill in when it is in, the file kept open till then.
            frameCountField->clear();
            m_countPending = true;
            postFrameCountWhenKnown(file, *this, [this, load = m_loads](int count) {
                if (m_loads == load)
                    takeFrameCount(count);
            });
        }
        widthField->setText(number(file.FrameWidth()));
        heightField->setText(number(file.FrameHeight()));
        hasVideoField->setText(truth(true));
    } else {
        hasVideoField->setText(truth(false));
    }
    if (file.HasAudio()) {
        audioCodecField->setText(QString::fromStdString(file.AudioCodecName()));
        audioDurationField->setText(number(file.AudioDuration()));
        audioBitRateField->setText(number(file.AudioBitrate()));
        frequencyField->setText(number(file.AudioFrequency()));
        samplesCountField->setText(number(file.AudioSamplesCount()));
        channelsField->setText(number(file.AudioChannels()));
        formatTagField->setText(number(file.AudioFormatTag()));
        hasAudioField->setText(truth(true));
    } else {
        hasAudioField->setText(truth(false));
    }
}

} // namespace strovane
