#pragma once
// A label the skin dresses (the skin's "Label" section). Plain QLabels, such
// as the skin's own caption title, are left alone.

#include <QLabel>

namespace strovane {

class SkinLabel : public QLabel {
public:
    explicit SkinLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {}
};

} // namespace strovane
