// The video information dialog's behaviour: loading, the refresh on
// activation, closing, and reading a file's properties.

#include "video/frmVideoInfo.h"

#include "app/frmmain.h"
#include "media/video/VideoFile.h"
#include "video/VideoFailure.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace strovane {

namespace {

QString number(int value) {
    return QString::number(value);
}

QString truth(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QString GeneralNumber(double value, const QLocale& locale) {
    QLocale general = locale;
    general.setNumberOptions(QLocale::OmitGroupSeparator);
    return general.toString(value, 'g', 15);
}

frmVideoInfo::~frmVideoInfo() = default;

void frmVideoInfo::Form_Load() {
    setFixedWidth(OuterWidth);
    m_owner->Skin->SkinLoadFile(m_owner->desktop().programFolder() + QStringLiteral("/strovane.skn"));
    m_owner->Skin->SkinApply(this, QStringLiteral("smallwin"));
    const QMargins edge = contentsMargins();
    setFixedSize(OuterWidth, ClientHeight + edge.top() + edge.bottom());
    m_owner->SkinForm(this);
}

void frmVideoInfo::ShowModal() {
    const QScopedValueRollback showing(m_showing, true);
    m_owner->desktop().runModal(*this);
}

bool frmVideoInfo::event(QEvent* event) {
    // Reading pumps events once; an activation arriving then is the same one.
    if (event->type() == QEvent::WindowActivate && m_showing && !m_loading) {
        const QScopedValueRollback loading(m_loading, true);
        LoadVideoInfo(m_owner->txtFile->text());
    }
    return QDialog::event(event);
}

void frmVideoInfo::closeEvent(QCloseEvent* event) {
    // Closed by its frame: the window is unloaded, and the next opening
    // starts from a new one with empty fields.
    m_unloaded = true;
    QDialog::closeEvent(event);
}

void frmVideoInfo::cmdClose_Click() {
    lblErr->clear();
    m_reportedFailure.clear();
    hide();
}

void frmVideoInfo::LoadVideoInfo(const QString& path) {
    QCoreApplication::processEvents();
    VideoInfo = std::make_shared<VideoFile>();
    try {
        VideoInfo->Open(QFile::encodeName(path).toStdString());
        readInto(*VideoInfo);
        VideoInfo->Close();
    } catch (const std::exception& error) {
        VideoInfo->Close();
        const QString text = VideoFailureText(path, error);
        lblErr->setText(text);
        lblErr->setToolTip(text);
        // The message box takes the activation away; coming back re-reads the
        // file, and the same failure is not told twice in a row.
        if (text != m_reportedFailure) {
            m_reportedFailure = text;
            MsgBox(m_owner->desktop(), this, text, MsgButtons::OK, MsgIcon::Critical);
        }
        return;
    }
    m_reportedFailure.clear();
    lblErr->clear();
    lblErr->setToolTip(QString());
}

void frmVideoInfo::readInto(VideoFile& file) {
    if (file.HasVideo()) {
        txtVideoFormatString->setText(QString::fromStdString(file.VideoCodecName()));
        txtVideoDuration->setText(number(file.VideoDuration()));
        txtRate->setText(number(file.VideoBitrate()));
        txtFrameRate->setText(GeneralNumber(file.FrameRate()));
        txtCount->setText(number(file.FrameCount()));
        txtWidth->setText(number(file.FrameWidth()));
        txtHeight->setText(number(file.FrameHeight()));
        txtHasVideo->setText(truth(true));
    } else {
        txtHasVideo->setText(truth(false));
    }
    if (file.HasAudio()) {
        txtFormatString->setText(QString::fromStdString(file.AudioCodecName()));
        txtAudioDuration->setText(number(file.AudioDuration()));
        txtBitRate->setText(number(file.AudioBitrate()));
        txtFrequency->setText(number(file.AudioFrequency()));
        txtSamplesCount->setText(number(file.AudioSamplesCount()));
        txtChannels->setText(number(file.AudioChannels()));
        txtFormatTag->setText(number(file.AudioFormatTag()));
        txtHasAudio->setText(truth(true));
    } else {
        txtHasAudio->setText(truth(false));
    }
}

} // namespace strovane
