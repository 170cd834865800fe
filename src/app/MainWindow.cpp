#include "app/MainWindow.h"

#include "about/AboutBox.h"
#include "app/ButtonKeys.h"
#include "app/ControlStateTable.h"
#include "app/DeinterlaceToggle.h"
#include "app/Help.h"
#include "app/OtherStart.h"
#include "app/OutputOptions.h"
#include "app/ScreenFit.h"
#include "app/StatusLine.h"
#include "app/WindowKeys.h"
#include "export/Exports.h"
#include "export/SaveDialogTypes.h"
#include "platform/ControlChange.h"
#include "platform/MessageBox.h"
#include "platform/SkinForm.h"
#include "platform/Twips.h"
#include "video/Preview.h"
#include "video/VideoInfoDialog.h"
#include "video/VideoView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace strovane {

namespace {

QPushButton* button(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    return place(new QPushButton(caption, parent), left, top, width, height);
}

SkinLabel* label(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    auto* skinned = place(new SkinLabel(caption, parent), left, top, width, height);
    // The labels' designer font: Arial 8.25 pt, here its metric twin.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    skinned->setFont(font);
    return skinned;
}

QComboBox* list(QWidget* parent, const QStringList& entries, int left, int top, int width, int height) {
    auto* combo = place(new QComboBox(parent), left, top, width, height);
    combo->addItems(entries);
    return combo;
}

// The output format list's entries, from the picture writer's format table.
QStringList outputFormatLabels() {
    QStringList labels;
    for (const std::string_view label : naming::outputListLabels())
        labels.append(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    return labels;
}

} // namespace

MainWindow::MainWindow(Desktop& desktop, QWidget* parent)
    : QWidget(parent), fileDialog(desktop, this), m_desktop(&desktop), m_client(new QWidget(this)) {
    setWindowTitle(programTitle());
    setWindowIcon(QIcon(desktop.programFolder() + QStringLiteral("/strovane.png")));
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setFixedSize(ClientWidth, ClientHeight);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSizeConstraint(QLayout::SetFixedSize);
    frame->addWidget(m_client);

    skin = new SkinEngine(this);
    buildInputControls(m_client);
    buildPreviewControls(m_client);

    playbackTimer = new QTimer(this);
    playbackTimer->setInterval(50);
    playAndSaveTimer = new QTimer(this);
    playAndSaveTimer->setInterval(200);

    statusBar = place(new QStatusBar(m_client), 0, 7590, 6585, 255);
    statusBar->setSizeGripEnabled(false);
    statusLine = new StatusLine(*statusBar, desktop, *this);
    // Beside the status text, whose wording stays as it is; only a run shows it.
    progressBar = new QProgressBar(statusBar);
    progressBar->setFixedWidth(190);
    progressBar->setTextVisible(true);
    progressBar->hide();
    statusBar->addPermanentWidget(progressBar);
    nameControls();

    createParts();
    connectControls();
    installHelpKey(*this, desktop);
    installEnterPressesButtons(*this);
    installWindowKeys(*this, desktop);
    m_deinterlace = new DeinterlaceToggle(*this);
}

MainWindow::~MainWindow() {
    // The desktop outlives the window (a failed start's message comes after).
    m_desktop->takeOtherStarts({});
}

void MainWindow::buildInputControls(QWidget* client) {
    inputGroup = place(new QGroupBox(tr("Input Video File:"), client), 90, 150, 6315, 795);
    browseVideoButton = button(inputGroup, tr("   Browse"), 4890, 240, 1335, 410);
    videoPathEdit = place(new QLineEdit(inputGroup), 180, 230, 4635, 350);

    fileInfoGroup = place(new QGroupBox(tr("File Information"), client), 120, 930, 6285, 795);
    frameCountLabel = label(fileInfoGroup, tr("Frame Count:"), 240, 375, 1815, 255);
    frameWidthLabel = label(fileInfoGroup, tr("Frame Width:"), 2280, 375, 2175, 255);
    frameHeightLabel = label(fileInfoGroup, tr("Frame Height:"), 4440, 375, 1695, 255);
}

void MainWindow::buildPreviewControls(QWidget* client) {
    // Drawn 5985 high, its lower edge lay under the status bar.
    previewGroup = place(new QGroupBox(client), 105, 1650, 6315, 5940);
    QWidget* view = previewGroup;
    previewSizeLabel = label(view, tr("Preview Type:"), 180, 255, 1335, 255);
    // The view takes its size from the entry's leading digit, so the digit
    // stays out of the translated words. 105 twips wider than drawn, taken
    // from the gap before "output format:", so the closed list shows
    // "0  Shrink To Fit" whole.
    previewSizeCombo = list(view,
                            {QStringLiteral("0  ") + tr("Shrink To Fit"), QStringLiteral("1"),
                             QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                             QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")},
                            1560, 240, 1590, 315);
    formatLabel = label(view, tr("output format:"), 3240, 240, 1215, 255);
    formatCombo = list(view, outputFormatLabels(), 4440, 240, 1455, 315);
    videoView = place(new VideoView(view), 60, 795, 6165, 1890);
    positionSlider = place(new QSlider(Qt::Horizontal, view), 105, 2700, 6015, 330);
    positionSlider->setRange(0, 100);
    positionSlider->setSingleStep(1);
    positionSlider->setPageStep(5);
    positionSlider->setTickPosition(QSlider::TicksBelow);
    positionSlider->setTickInterval(5);

    // Only the box shows; the caption lies beyond the control's width, and
    // no translator need puzzle over it.
    saveEveryCheck = place(new QCheckBox(QStringLiteral("Check1"), view), 210, 3285, 255, 300);
    saveEveryLabel = label(view, tr("save an image after each :"), 480, 3315, 1935, 375);
    // The list and the field below it start 5 px right of where they were
    // drawn, so the label's colon does not run under the list.
    intervalCombo = list(view, {}, 2475, 3315, 2220, 315);
    for (const int frames : {10, 20, 30}) {
        // Play and save reads the interval from the entry's leading number,
        // and the settings keep the English entry, its data: only the word
        // is translated. The drawn list ran the second entry on in blanks.
        const QString blanks(frames == 20 ? 13 : 0, QLatin1Char(' '));
        const QString number = QString::number(frames) + QLatin1Char(' ');
        //: After a number of frames, as in "10 frames"
        intervalCombo->addItem(number + tr("frames") + blanks, number + QStringLiteral("frames") + blanks);
    }
    intervalCombo->setCurrentIndex(-1);
    outputFolderLabel = label(view, tr("output folder :"), 1080, 3675, 1215, 375);
    outputFolderEdit = place(new QLineEdit(view), 2475, 3675, 2220, 375);
    outputFolderEdit->setReadOnly(true);
    browseFolderButton = button(view, tr("Browse"), 4800, 3660, 1335, 410);

    // Created before the three buttons it surrounds, so it stays behind them.
    // The buttons are laid out a little apart from their drawing: "play" gives
    // up width to the two long captions, and the rows below sit 3 px higher,
    // so every caption has room and the frame's lower edge shows.
    playbackGroup = place(new QGroupBox(view), 240, 4005, 5895, 855);
    playButton = button(view, tr("play"), 480, 4275, 1215, 435);
    playAndSaveButton = button(view, tr("play and save per frames"), 1800, 4275, 2175, 435);
    stopButton = button(view, tr("stop playing or saving "), 4080, 4275, 1935, 435);
    saveFrameButton = button(view, tr("Save Frame To File "), 1185, 4920, 2025, 435);
    extractAllButton = button(view, tr("Extract all frames"), 3435, 4950, 1575, 435);
    videoInfoButton = button(view, tr(" video information"), 2355, 5430, 1695, 435);
}

void MainWindow::createParts() {
    m_controlStates = std::make_unique<ControlStateTable>(ControlStateTable::Controls{
        .videoPathEdit = videoPathEdit,
        .outputFolderEdit = outputFolderEdit,
        .browseVideoButton = browseVideoButton,
        .browseFolderButton = browseFolderButton,
        .formatCombo = formatCombo,
        .saveEveryCheck = saveEveryCheck,
        .intervalCombo = intervalCombo,
        .playAndSaveButton = playAndSaveButton,
        .extractAllButton = extractAllButton,
        .playButton = playButton,
        .stopButton = stopButton,
        .saveFrameButton = saveFrameButton,
        .videoInfoButton = videoInfoButton,
    });
    // Only the Browse button writes the input field.
    m_controlStates->showControlState(ControlState::Built);

    // Named fields: a part's face lists many controls of one type, where a
    // swapped pair would compile unnoticed; a field left out is a warning.
    const OutputControls outputControls{
        .window = this,
        .saveEveryCheck = saveEveryCheck,
        .intervalCombo = intervalCombo,
        .formatCombo = formatCombo,
        .outputFolderEdit = outputFolderEdit,
        .browseFolderButton = browseFolderButton,
    };
    m_outputOptions = std::make_unique<OutputOptions>(*m_desktop, outputControls, *m_controlStates);

    const PreviewControls previewControls{
        .window = this,
        .fileDialog = &fileDialog,
        .videoPathEdit = videoPathEdit,
        .frameCountLabel = frameCountLabel,
        .frameWidthLabel = frameWidthLabel,
        .frameHeightLabel = frameHeightLabel,
        .previewSizeCombo = previewSizeCombo,
        .videoView = videoView,
        .positionSlider = positionSlider,
        .statusBar = statusBar,
        .playbackTimer = playbackTimer,
        .playAndSaveTimer = playAndSaveTimer,
    };
    m_preview = std::make_unique<Preview>(*m_desktop, previewControls, *m_controlStates);

    const ExportServices exportServices{
        .window = this,
        .desktop = m_desktop,
        .fileDialog = &fileDialog,
        .states = m_controlStates.get(),
        .preview = m_preview.get(),
        .request = [this] { return exportRequest(); },
        .progressBar = progressBar,
        .playbackTimer = playbackTimer,
        .playAndSaveTimer = playAndSaveTimer,
    };
    m_exports = std::make_unique<Exports>(exportServices);
}

ExportRequest MainWindow::exportRequest() const {
    return {
        .videoPath = QFile::encodeName(videoPathEdit->text()).toStdString(),
        .outputFolder = m_outputOptions->outputFolderPath(),
        .formatPosition = formatCombo->currentIndex(),
        .intervalText = intervalCombo->currentText().toStdString(),
        .deinterlace = m_outputOptions->deinterlace(),
    };
}

void MainWindow::connectControls() {
    Preview& preview = *m_preview;
    connect(browseVideoButton, &QPushButton::clicked, this, [&preview] { preview.chooseVideo(); });
    connect(playButton, &QPushButton::clicked, this,
            [&preview] { preview.runGuarded([&preview] { preview.startPlayback(); }); });
    connect(stopButton, &QPushButton::clicked, this,
            [&preview] { preview.runGuarded([&preview] { preview.stop(); }); });
    // activated: the user's choice, also of the entry already shown.
    connect(previewSizeCombo, &QComboBox::activated, this, [&preview] { preview.applyPreviewSize(); });

    Exports& exports = *m_exports;
    connect(saveFrameButton, &QPushButton::clicked, this, [&exports] { exports.saveFrameAs(); });
    connect(extractAllButton, &QPushButton::clicked, this, [&exports] { exports.extractAllFrames(); });
    connect(playAndSaveButton, &QPushButton::clicked, this, [&exports] { exports.startPlayAndSave(); });
    connect(playAndSaveTimer, &QTimer::timeout, this, [&exports] { exports.playAndSaveTick(); });
    connect(&exports, &Exports::framesExtracted, statusLine, &StatusLine::showExtracted);

    connect(videoInfoButton, &QPushButton::clicked, this,
            [this] { m_preview->runGuarded([this] { showVideoInfo(); }); });
    connect(skin, &SkinEngine::elementActivated, this, &MainWindow::captionElementClicked);
}

ControlStates& MainWindow::controlStates() {
    return *m_controlStates;
}

void MainWindow::nameControls() {
    // Object names for style sheets and tests; accessible names for screen
    // readers, which would otherwise read a control without a caption (the
    // lists, the fields) as nothing at all.
    const struct {
        QWidget* control;
        const char* objectName;
        QString accessibleName;
    } controls[] = {
        {inputGroup, "inputGroup", tr("Input Video File")},
        {browseVideoButton, "browseVideoButton", tr("Browse for the input video file")},
        {videoPathEdit, "videoPathEdit", tr("Input video file")},
        {fileInfoGroup, "fileInfoGroup", tr("File Information")},
        {frameCountLabel, "frameCountLabel", {}},
        {frameWidthLabel, "frameWidthLabel", {}},
        {frameHeightLabel, "frameHeightLabel", {}},
        {previewGroup, "previewGroup", tr("Preview")},
        {previewSizeLabel, "previewSizeLabel", tr("Preview Type")},
        {previewSizeCombo, "previewSizeCombo", tr("Preview Type")},
        {formatLabel, "formatLabel", tr("output format")},
        {formatCombo, "formatCombo", tr("output format")},
        {videoView, "videoView", tr("Preview picture")},
        {positionSlider, "positionSlider", tr("Position")},
        {saveEveryCheck, "saveEveryCheck", tr("save an image after each")},
        {saveEveryLabel, "saveEveryLabel", {}},
        {intervalCombo, "intervalCombo", tr("interval between saved images")},
        {outputFolderLabel, "outputFolderLabel", {}},
        {outputFolderEdit, "outputFolderEdit", tr("output folder")},
        {browseFolderButton, "browseFolderButton", tr("Browse for the output folder")},
        {playbackGroup, "playbackGroup", tr("Playing")},
        {playButton, "playButton", tr("play")},
        {playAndSaveButton, "playAndSaveButton", tr("play and save per frames")},
        {stopButton, "stopButton", tr("stop playing or saving")},
        {saveFrameButton, "saveFrameButton", tr("Save Frame To File")},
        {extractAllButton, "extractAllButton", tr("Extract all frames")},
        {videoInfoButton, "videoInfoButton", tr("video information")},
        {statusBar, "statusBar", tr("Status")},
        {progressBar, "progressBar", tr("Extraction progress")},
    };
    for (const auto& entry : controls) {
        entry.control->setObjectName(QLatin1String(entry.objectName));
        // A label's own text is its name already.
        if (!entry.accessibleName.isEmpty())
            entry.control->setAccessibleName(entry.accessibleName);
    }
    // On Linux a list's accessible name is its current entry, and what it is
    // for comes from the label it is linked to: without the link a screen
    // reader says "1" or "PNG" and nothing else. The two labels carry the
    // lists' names, without the colon, for that. The interval list reads on
    // from the label before it: "save an image after each : 10 frames".
    previewSizeLabel->setBuddy(previewSizeCombo);
    formatLabel->setBuddy(formatCombo);
    saveEveryLabel->setBuddy(intervalCombo);
}

void MainWindow::applySkin(QWidget* window) {
    strovane::skinForm(*skin, window);
}

void MainWindow::showVideoInfo() {
    VideoInfoDialog::showFor({this, m_desktop, skin, videoPathEdit});
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_exports->extracting()) {
        // The run goes on while the question is open only if it is answered
        // No; Yes ends it after the pictures in hand, and the window closes
        // then, the normal way.
        event->ignore();
        if (m_askingToStop)
            return;
        m_askingToStop = true;
        const MsgAnswer answer =
            MsgBox(*m_desktop, this, tr("Frames are still being extracted. Stop extracting and quit?"),
                   MsgButtons::YesNo, MsgIcon::Question, MsgDefault::Button2);
        m_askingToStop = false;
        if (answer == MsgAnswer::Yes)
            m_exports->stopExtraction([this] { close(); });
        return;
    }
    shutdown();
    event->accept();
}

// ---- Start-up and shutdown -------------------------------------------------
// The order of the start-up's steps matters: nothing may run before the
// single-instance check, the timers are stopped before events are pumped,
// and the settings are read only once the window is dressed, so a refused
// start leaves the stored settings untouched.

bool MainWindow::start() {
    if (!m_desktop->claimSingleInstance())
        return false;

    setFixedWidth(OuterWidth);

    const QString splashPath = m_desktop->programFolder() + QStringLiteral("/Load.spl");
    if (!m_fileSystem.FileExists(splashPath)) {
        MsgBox(*m_desktop, this, tr("Can't load skin file"), MsgButtons::OK);
        return false;
    }
    splash.SplashLoadFile(splashPath);
    playAndSaveTimer->stop();
    playbackTimer->stop();
    splash.SplashShow(0);
    // Let the splash paint before the slower work below.
    for (int pump = 0; pump < 14; ++pump)
        QCoreApplication::processEvents();

    skin->SkinLoadFile(m_desktop->programFolder() + QStringLiteral("/strovane.skn"));
    skin->SkinApply(this, QStringLiteral("Main Form"));
    const QMargins edge = contentsMargins();
    setFixedSize(OuterWidth, ClientHeight + edge.top() + edge.bottom());
    applySkin(this);

    m_outputOptions->loadSettings();
    m_deinterlace->load();

    playAndSaveTimer->stop();
    m_controlStates->showControlState(ControlState::Starting);

    m_preview->createVideo();
    m_exports->createWriter();
    setIndexAndRun(*previewSizeCombo, 1, [this] { m_preview->applyPreviewSize(); });

    splash.SplashClose();
    // Later starts are heard from here on; one that came earlier is held.
    m_desktop->takeOtherStarts([this](const QString& video) { answerOtherStart(*this, *m_desktop, video); });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(windowPosition(frameGeometry().size(), screen->availableGeometry()));
    m_loaded = true;
    return true;
}

// The settings are written first, whatever happens after, then an open video
// is closed before the components go.
void MainWindow::shutdown() {
    // A refused start (second instance, missing splash) never loaded anything
    // and must leave the stored settings as they were.
    if (!m_loaded || m_unloaded)
        return;
    m_unloaded = true;
    // No tick may reach the released components.
    playbackTimer->stop();
    playAndSaveTimer->stop();

    if (const auto failure = m_outputOptions->saveSettings())
        MsgBox(*m_desktop, this, *failure, MsgButtons::OK, MsgIcon::Critical);
    m_preview->closeVideo();
    m_preview->releaseVideo();
    m_exports->releaseWriter();
}

// The skin's element event: the caption bar's "about" and "help" elements.
void MainWindow::captionElementClicked(const QString& name) {
    // Exact names only: the skin may offer elements the program does not act on.
    if (name == QLatin1String("about")) {
        AboutBox::showModal(*m_desktop, this, [this](QWidget* form) { applySkin(form); });
    } else if (name == QLatin1String("help")) {
        showHelp(*m_desktop, this);
    }
}

} // namespace strovane
