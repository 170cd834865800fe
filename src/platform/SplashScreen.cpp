/*
 * Keeps the picture, and SplashShow builds a stay-on-top QSplashScreen owned by m_screen.
 * SplashClose destroys it.
 */
#include "platform/SplashScreen.h"

#include <QSplashScreen>
#include <QTimer>

namespace strovane {

SplashScreen::SplashScreen() = default;
SplashScreen::~SplashScreen() = default;

void SplashScreen::SplashLoadFile(const QString& path) {
    // Always decodes as PNG, whatever the extension. A failed load leaves a null pixmap, and
    // SplashShow then shows nothing.
    m_picture = QPixmap(path, "PNG");
}

void SplashScreen::SplashShow(int milliseconds) {
    if (m_picture.isNull())
        return;
    m_screen = std::make_unique<QSplashScreen>(m_picture, Qt::WindowStaysOnTopHint);
    m_screen->show();
    // The timer is tied to the screen object, so destroying it first cancels the timer. close()
    // only hides it, and isShown then answers false.
    if (milliseconds > 0)
        QTimer::singleShot(milliseconds, m_screen.get(), &QWidget::close);
}

void SplashScreen::SplashClose() {
    // Fading is the window manager's business on Linux; the splash just goes.
    m_screen.reset();
}

bool SplashScreen::isShown() const {
    return m_screen != nullptr && m_screen->isVisible();
}

} // namespace strovane
