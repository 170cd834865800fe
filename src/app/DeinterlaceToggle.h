#pragma once
// The desktop program's deinterlacing setting: a checkable "Deinterlace"
// action on the window (Ctrl+D) and in the preview's context menu. On, the
// frames a video flags as interlaced are deinterlaced wherever the program
// makes pictures: the preview, Save Frame, play and save, and Extract all
// frames. Off (the default), every frame is the picture as stored. Kept
// between runs with the output settings.

#include <QObject>

class QAction;

namespace strovane {

class MainWindow;

class DeinterlaceToggle : public QObject {
    Q_OBJECT // tr() takes its translation context from here

        public : explicit DeinterlaceToggle(MainWindow& window);

    // After the settings are read: the action shows the stored value and the
    // preview makes its pictures by it.
    void load();
    QAction* action() const { return m_action; }

private:
    void toggled(bool on);

    MainWindow* m_window;
    QAction* m_action;
};

} // namespace strovane
