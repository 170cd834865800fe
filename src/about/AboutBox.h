#pragma once
// AboutBox: the about box. Title, version line, a legal notice and the
// maker's addresses, dressed by a skin engine of its own from the same skin
// file as the main window.

#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "platform/SkinEngine.h"
#include "platform/SkinLabel.h"

#include <QDialog>
#include <functional>
#include <memory>

class QPushButton;

namespace strovane {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    // Dresses the controls of a window with the owner's skin.
    using SkinFormer = std::function<void(QWidget*)>;

    AboutBox(Desktop& desktop, QWidget* owner, SkinFormer skinForm);

    // Loads and shows the box modally over the owner; a missing skin file
    // gives its message instead and no box.
    static void showModal(Desktop& desktop, QWidget* owner, SkinFormer skinForm);

    // The load sequence. False when the box is not to be shown.
    bool start();

    static constexpr int ClientWidth = 422;
    static constexpr int ClientHeight = 225;
    static constexpr int OuterWidth = 458;

    SkinLabel* titleLabel;
    SkinLabel* versionLabel;
    SkinLabel* disclaimerLabel;
    SkinLabel* addressLabel;
    QPushButton* okButton;
    SkinEngine* skin;

private:
    Desktop* m_desktop;
    SkinFormer m_skinForm;
    std::unique_ptr<FileSystem> m_fileSystem;
};

} // namespace strovane
