#pragma once
// The caption bar a skin draws on a frameless window: icon, title and the
// skin's elements. Dragging the bar moves the window.

#include "platform/SkinEngine.h"

#include <QPoint>
#include <QWidget>

class QLabel;

namespace strovane {

class SkinCaption : public QWidget {
    Q_OBJECT
public:
    SkinCaption(QWidget* window, int height, const std::vector<SkinElement>& elements);

signals:
    void elementActivated(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void activate(const QString& name);
    void follow();

    QWidget* m_window;
    QLabel* m_icon;
    QLabel* m_title;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace strovane
