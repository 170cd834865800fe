#pragma once
// What the three export operations share: switching a list of the main
// window's controls, writing the frame on screen by the naming rules, and
// telling the user why a write failed.

#include "export/rules/FrameNaming.h"

#include <QString>
#include <exception>
#include <initializer_list>

class QWidget;

namespace strovane {

class FileSystem;
class FrameWriterPool;
class MainWindow;

namespace exports {

void setEnabled(std::initializer_list<QWidget*> controls, bool enabled);

// The window's file-system helper, created on first use.
FileSystem& fileSystem(MainWindow& w);

// Writes currentFrame, as it stands, into the output subfolder of the video in
// videoPathEdit below the folder in outputFolderEdit, named after the frame now current,
// in the format selected in formatCombo. Everything is read afresh at each call.
// The subfolder is created when it is missing; with no format selected
// nothing more happens. Throws what the folder creation or the writer throws.
// Given a pool, the picture is handed to it instead, and the result is false
// when the pool refuses it because an earlier write of its run failed.
bool writeShownFrame(MainWindow& w, naming::RootFolder root, FrameWriterPool* pool = nullptr);

// What stopped and why; the error names the file.
QString failureText(const QString& what, const std::exception& error);
// Shows failureText as an OK message with the error icon.
void showFailure(MainWindow& w, const QString& what, const std::exception& error);

} // namespace exports
} // namespace strovane
