#pragma once
// Which of the window's operation controls may be used is one state of the
// whole window, kept in one table by the window. The parts that start and
// end operations ask for a state by name instead of switching controls one
// by one, so the states cannot drift apart between them.

namespace strovane {

enum class ControlState {
    // Nothing runs: every operation usable, play and save and its interval
    // only while the box is ticked.
    Idle,
    // Play and save runs: only stop.
    Busy,
    // Playback runs: every operation but the play-and-save options.
    Playing,
    // Play pressed at the end: it only rewinds, so the play-and-save options
    // go off and the other controls stay as they were.
    Rewinding,
};

class ControlStates {
public:
    virtual void showControlState(ControlState state) = 0;

protected:
    ~ControlStates() = default;
};

} // namespace strovane
