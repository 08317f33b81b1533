#pragma once

#include "Demo.h"
#include "Manager.h"

#include <limits>
#include <string>

struct MouseReport;

// How a playback stands: still going, played to its last pass, or ended early by the player.
enum PlaybackState {
    PLAYBACK_OFF,
    PLAYBACK_RUNNING,
    PLAYBACK_FINISHED,
    PLAYBACK_STOPPED,
};

// Where a playback takes the controls of whoever watches it from.
enum PlaybackControls {
    // The terminal it is shown in, read every pass: space, +, -, q and Escape.
    CONTROLS_FROM_TERMINAL,
    // None: no terminal is read at all, as in a run without one.
    NO_CONTROLS,
};

// Puts the terminal into the game's input mode and, once per pass, turns at most one key or
// first-button click into an event for the objects that asked for it.
class InputManager : public Manager {
public:
    static InputManager& getInstance();

    bool isValid(std::string event_type) const override;
    int startUp() override;
    void shutDown() override;

    // Reads and delivers the pass's input from the one source chosen: the terminal, or the
    // demo a playback plays.
    void getInput();
    // Whether a read found the terminal gone, or a game without a terminal of its own lost the
    // program that started it: no key of the player's will ever come again.
    bool isTerminalLost() const { return terminalLost; }
    // Whether the loop has nothing more to read: the terminal has gone, or a playback has
    // reached its last pass or been ended by the player.
    bool isInputOver() const {
        return terminalLost || playbackState == PLAYBACK_FINISHED ||
               playbackState == PLAYBACK_STOPPED;
    }

    // From the next pass on, every code read is kept with its pass, into a recording that
    // starts from the header given (seed, size, sprites).
    void startRecording(const Demo& header);
    // The recording so far, ended after the last pass read; recording stops.
    Demo takeRecording();
    // From the next pass on, the demo is the source of input: its codes are delivered at their
    // passes, at the speed given (a multiple of the game's pace, or UNPACED), until its last
    // pass. With controls from the terminal, space pauses and resumes, + and - double and
    // halve the speed within MIN_SPEED and MAX_SPEED, and q or Escape ends the playback; other
    // keys are read and dropped, Escape with another key read in the same pass too (Alt with
    // that key), and a resize only repaints.
    void startPlayback(const Demo& demo, double speed = 1,
                       PlaybackControls controls = CONTROLS_FROM_TERMINAL);
    PlaybackState getPlaybackState() const { return playbackState; }
    // The speeds that + and - step between.
    static constexpr double MIN_SPEED = 0.25;
    static constexpr double MAX_SPEED = 16;
    // A playback that waits for nothing: each pass starts as the last one ends.
    static constexpr double UNPACED = std::numeric_limits<double>::infinity();
    // How fast the input comes, as a multiple of the game's pace: 1 from the terminal, a
    // playback's speed from a demo.
    double getSpeed() const { return speed; }
    // Whether the player has paused the playback: the loop then runs no pass, and reads only
    // the controls, with readControls(), at the game's pace.
    bool isPaused() const { return paused; }
    // Reads what the terminal sends for the controls of a playback watched in it.
    void readControls();
    // The passes read since recording or playback started.
    std::int64_t getPassesRead() const { return pass; }

private:
    InputManager();

    // The code read in a pass, and with a mouse code the report curses gave, if any.
    void deliver(int code, const MouseReport* p_report);
    // The sources of a pass's input, one of which getInput() calls.
    void readTerminal();
    void playBack();
    void playBackWatched();
    // Whether the program that started a game without a controlling terminal has gone.
    void noteStarterGone();
    // After a read that found nothing: whether the terminal has gone.
    void noteNothingRead();

    bool terminalLost;
    // Passes read since recording or playback started.
    std::int64_t pass;
    bool recording;
    PlaybackState playbackState;
    Demo demo;
    std::size_t nextInput;
    void (InputManager::*p_readPass)();
    double speed;
    bool paused;
};
