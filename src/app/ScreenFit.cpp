#include "app/ScreenFit.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <vector>

namespace strovane {

double fittingScale(QSize window, QSize available, double asked) {
    if (window.isEmpty() || available.isEmpty() || asked <= 0)
        return asked;
    // The available size is counted at the scale asked: its ratio to the
    // window's size is how much of the asked scale is left.
    const double room =
        std::min(double(available.width()) / window.width(), double(available.height()) / window.height());
    if (room >= 1)
        return asked;
    return std::floor(asked * room * 100) / 100;
}

QPoint windowPosition(QSize frame, const QRect& available) {
    const QPoint centred(available.left() + (available.width() - frame.width()) / 2,
                         available.top() + (available.height() - frame.height()) / 2);
    return {std::max(centred.x(), available.left()), std::max(centred.y(), available.top())};
}

void fitScaleToScreen(int argc, char** argv, QSize window) {
    double asked = 1;
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        bool number = false;
        asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&number);
        // Qt ignores a factor it cannot read: so is it here.
        if (!number || asked <= 0)
            asked = 1;
    }
    QSize available;
    {
        // The application object takes the options it knows out of argv:
        // this one gets a copy, so the real one sees them all.
        int probeArgc = argc;
        std::vector<char*> probeArgv(argv, argv + argc);
        probeArgv.push_back(nullptr);
        const QGuiApplication probe(probeArgc, probeArgv.data());
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            available = screen->availableGeometry().size();
    }
    const double fitted = fittingScale(window, available, asked);
    if (fitted < asked && fitted > 0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(fitted, 'g', 6));
}

} // namespace strovane
