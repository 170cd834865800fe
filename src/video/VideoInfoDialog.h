#pragma once
// VideoInfoDialog: the video information dialog. It opens the file named in the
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

class Desktop;
class SkinEngine;
class VideoFile;

// What the dialog uses of the window that shows it.
struct VideoInfoHost {
    QWidget* window; // the owner; the dialog is its child while it lives
    Desktop* desktop;
    SkinEngine* skin;               // the owner's skin engine, which dresses the dialog too
    const QLineEdit* videoPathEdit; // names the file the dialog reads
};

// A number in general format: up to 15 significant digits, no trailing
// zeros, no grouping, the locale's decimal separator (25 gives "25", 29.97
// gives "29.97" or "29,97").
QString generalNumber(double value, const QLocale& locale = QLocale::system());

class VideoInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit VideoInfoDialog(const VideoInfoHost& host);
    ~VideoInfoDialog() override;

    // The " video information" button: shows the dialog for the file named
    // in the host's input field, making it first when there is none. Nothing
    // happens while the field is empty.
    static void showFor(const VideoInfoHost& host);

    // The load sequence: width, skin, the controls dressed.
    void start();

    // Opens path with a fresh video and fills the fields. A failure of
    // the video component is shown (once per failing file until the dialog is
    // closed) and written into errorLabel; the dialog stays usable.
    void loadVideoInfo(const QString& path);

    // Shows the dialog modally over the main window; returns when it is hidden
    // or unloaded. Activations during the call refresh the fields.
    void showModal();
    // True once the user closed the dialog by its frame.
    bool unloaded() const { return m_unloaded; }

    void dismiss();

    static constexpr int ClientWidth = 452;  // 6780 twips
    static constexpr int ClientHeight = 318; // 4770 twips
    static constexpr int OuterWidth = 458;   // 6870 twips

    std::shared_ptr<VideoFile> video;

    QGroupBox* attributesGroup;
    QLineEdit* hasAudioField;
    QLineEdit* hasVideoField;
    SkinLabel* errorLabel;

    QGroupBox* videoGroup;
    QLineEdit* videoDurationField;
    QLineEdit* videoBitRateField;
    QLineEdit* widthField;
    QLineEdit* heightField;
    QLineEdit* frameCountField;
    QLineEdit* frameRateField;
    QLineEdit* videoCodecField;

    QGroupBox* audioGroup;
    QLineEdit* audioDurationField;
    QLineEdit* formatTagField;
    QLineEdit* frequencyField;
    QLineEdit* channelsField;
    QLineEdit* samplesCountField;
    QLineEdit* audioBitRateField;
    QLineEdit* audioCodecField;

    QPushButton* closeButton;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildAttributes(QWidget* client);
    void buildVideo(QWidget* client);
    void buildAudio(QWidget* client);
    void nameControls();
    void readInto(VideoFile& file);
    // The figures the count pass brings, once it is in; lets go of the file.
    void takeFrameCount(int count);

    VideoInfoHost m_host;
    bool m_showing = false; // inside showModal: the owner's click is in progress
    bool m_unloaded = false;
    bool m_loading = false;
    // Each load counts, so a frame count that arrives for an earlier one is
    // dropped; pending while the count pass runs.
    unsigned m_loads = 0;
    bool m_countPending = false;
    QString m_reportedFailure; // the failure already shown in a message
};

} // namespace strovane
