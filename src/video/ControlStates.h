#pragma once
// Which of the window's controls may be used is one state of the whole
// window, kept in one table by the window. The parts that start and end
// operations ask for a state by name instead of switching controls one by
// one, so the states cannot drift apart between them; nothing else enables
// or disables a control.

namespace strovane {

enum class ControlState {
    // The window is built: the input field shows the chosen path, only the
    // Browse button writes it.
    Built,
    // Start-up: stop usable; the play-and-save options and the output folder
    // field off until the box is ticked.
    Starting,
    // Nothing runs: every operation usable, play and save and its interval
    // only while the box is ticked.
    Idle,
    // The box was ticked or cleared: play and save and its interval follow it.
    SaveEveryToggled,
    // Play and save runs: only stop.
    PlayingAndSaving,
    // Play and save did not start (no input file, no interval chosen): every
    // operation usable, its options included.
    PlayAndSaveRefused,
    // Playback runs: every operation but the play-and-save options.
    Playing,
    // Play pressed at the end: it only rewinds, so the play-and-save options
    // go off and the other controls stay as they were.
    Rewinding,
    // "Extract all frames" runs: no operation but the run's own button
    // (whose clicks the run ignores), not even stop.
    ExtractingAll,
    // An extraction ended or was declined: every operation usable but play
    // and save, the box and its interval as they were.
    AfterRun,
};

class ControlStates {
public:
    virtual void showControlState(ControlState state) = 0;
    // Whether another video may be opened now: not while an export has the
    // window.
    virtual bool videoChangeAllowed() const = 0;

protected:
    ~ControlStates() = default;
};

} // namespace strovane
