#pragma once
// The start-up splash: a picture file (PNG, whatever its name) shown centred
// while the program loads.

#include <QPixmap>
#include <QString>
#include <memory>

class QSplashScreen;

namespace strovane {

class SplashScreen {
public:
    SplashScreen();
    ~SplashScreen();
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    // A file that is not a picture leaves nothing to show; start-up goes on.
    void SplashLoadFile(const QString& path);
    // The argument is the display time in ms; 0 keeps it up until SplashClose.
    void SplashShow(int milliseconds);
    void SplashClose();

    bool isShown() const;

private:
    QPixmap m_picture;
    std::unique_ptr<QSplashScreen> m_screen;
};

} // namespace strovane
