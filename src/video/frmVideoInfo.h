#pragma once
// frmVideoInfo: the video information dialog. It opens the file named in the
// main window's input field with a video component of its own, so the
// preview's open video and position are left alone, and lists the properties
// of the video and audio tracks.
//
// Lifetime: made by the first " video information" click, hidden by "&Close"
// and shown again as it is; closing it by its frame unloads it, and the next
// click makes a new one. Its fields are filled each time it becomes the
// active window while the main window's click that showed it is in progress.

#include "platform/SkinLabel.h"

#include <QDialog>
#include <QLocale>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace strovane {

class VideoFile;
class frmmain;

// A number in general format: up to 15 significant digits, no trailing
// zeros, no grouping, the locale's decimal separator (25 gives "25", 29.97
// gives "29.97" or "29,97").
QString GeneralNumber(double value, const QLocale& locale = QLocale::system());

class frmVideoInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmVideoInfo(frmmain& owner);
    ~frmVideoInfo() override;

    // The load sequence: width, skin, the controls dressed.
    void Form_Load();

    // Opens path with a fresh VideoInfo and fills the fields. A failure of
    // the video component is shown (once per failing file until the dialog is
    // closed) and written into lblErr; the dialog stays usable.
    void LoadVideoInfo(const QString& path);

    // Shows the dialog modally over the main window; returns when it is hidden
    // or unloaded. Activations during the call refresh the fields.
    void ShowModal();
    // True once the user closed the dialog by its frame.
    bool unloaded() const { return m_unloaded; }

    void cmdClose_Click();

    static constexpr int ClientWidth = 452;  // 6780 twips
    static constexpr int ClientHeight = 318; // 4770 twips
    static constexpr int OuterWidth = 458;   // 6870 twips

    std::shared_ptr<VideoFile> VideoInfo;

    QGroupBox* FrameAttributes;
    QLineEdit* txtHasAudio;
    QLineEdit* txtHasVideo;
    SkinLabel* lblErr;

    QGroupBox* FrameVideo;
    QLineEdit* txtVideoDuration;
    QLineEdit* txtRate;
    QLineEdit* txtWidth;
    QLineEdit* txtHeight;
    QLineEdit* txtCount;
    QLineEdit* txtFrameRate;
    QLineEdit* txtVideoFormatString;

    QGroupBox* FrameAudio;
    QLineEdit* txtAudioDuration;
    QLineEdit* txtFormatTag;
    QLineEdit* txtFrequency;
    QLineEdit* txtChannels;
    QLineEdit* txtSamplesCount;
    QLineEdit* txtBitRate;
    QLineEdit* txtFormatString;

    QPushButton* cmdClose;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildAttributes(QWidget* client);
    void buildVideo(QWidget* client);
    void buildAudio(QWidget* client);
    void readInto(VideoFile& file);

    frmmain* m_owner;
    bool m_showing = false; // inside ShowModal: the owner's click is in progress
    bool m_unloaded = false;
    bool m_loading = false;
    QString m_reportedFailure; // the failure already shown in a message
};

} // namespace strovane
