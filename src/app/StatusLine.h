#pragma once
// The status bar's text as a label a screen reader reads, and the end of an
// "Extract all frames" run told there. The preview and the runs write the
// bar with showMessage() as ever; the bar's own drawing of a message is not
// in the accessibility tree, so a label inside the bar carries the same text
// and the bar draws none of its own. After a run the text names the folder
// the pictures went into: a click on it, or Ctrl+Shift+O, opens that folder
// in the file manager.

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;
class QWidget;

namespace strovane {

class Desktop;

class StatusLine : public QObject {
    Q_OBJECT
public:
    // Puts the label into the bar, left of any permanent widget added after,
    // and the open-folder key on the window.
    StatusLine(QStatusBar& bar, Desktop& desktop, QWidget& window);

    // The label that shows the bar's message.
    QLabel* label() const { return m_label; }

    // "Extracted N frames to FOLDER" until the next message (the next frame
    // shown writes its position).
    void showExtracted(int count, const QString& folder);
    // The folder of the last run that went through, in the file manager;
    // a message naming the folder when that cannot be done. Nothing before
    // any run.
    void openExtractedFolder();
    const QString& extractedFolder() const { return m_folder; }
    // Whether the text on show is a run's end, which a click opens.
    bool offersFolder() const { return m_offering; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(const QString& message);
    // The text fitted to the label's width; the whole stays in its name.
    void showFitted();

    QStatusBar* m_bar;
    Desktop* m_desktop;
    QWidget* m_window;
    QLabel* m_label;
    QString m_folder;
    QString m_extractedText;
    bool m_offering = false;
};

} // namespace strovane
