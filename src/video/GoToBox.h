#pragma once
// The "Go to" box: asks for a frame number or a time, as strovane-cli takes
// them ("2000", "1:23.456", "83456ms", "83.5s"), and checks the text before
// it closes, so what it hands back is always a place the preview can reach.

#include "media/pipeline/ExtractFrames.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

namespace strovane {

class Desktop;

class GoToBox : public QDialog {
    Q_OBJECT
public:
    explicit GoToBox(QWidget* parent = nullptr);

    // Asks over owner; nullopt where the user cancels.
    static std::optional<FramePoint> ask(Desktop& desktop, QWidget* owner);

    QLineEdit* placeEdit() const { return m_edit; }
    // The place accepted, once the box closed with OK.
    const std::optional<FramePoint>& place() const { return m_place; }

    void accept() override;

private:
    QLineEdit* m_edit;
    QLabel* m_problem;
    std::optional<FramePoint> m_place;
};

} // namespace strovane
