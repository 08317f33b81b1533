#pragma once

#include "Demo.h"
#include "Manager.h"

#include <string>

struct MouseReport;

// How a playback stands: still going, played to its last pass, or ended early by the player.
enum PlaybackState {
    PLAYBACK_OFF,
    PLAYBACK_RUNNING,
    PLAYBACK_FINISHED,
    PLAYBACK_STOPPED,
};

// Puts the terminal into the game's input mode and, once per pass, turns at most one key or
// first-button click into an event for the objects that asked for it.
class InputManager : public Manager {
public:
    static InputManager& getInstance();

    bool isValid(std::string event_type) const override;
    int startUp() override;
    void shutDown() override;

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
    // From the next pass on, the demo's codes are delivered at their passes in place of what
    // the terminal sends; at its last pass, or when the player types q or Escape, the input is
    // over and the loop ends. Typed keys are read and dropped; a resize only repaints.
    void startPlayback(const Demo& demo);
    PlaybackState getPlaybackState() const { return playbackState; }

private:
    InputManager();

    // The code read in a pass, and with a mouse code the report curses gave, if any.
    void deliver(int code, const MouseReport* p_report);
    void playBack();
    // After a read that found nothing: whether the terminal has gone.
    void noteNothingRead();

    bool terminalLost;
    // Passes read since recording or playback started.
    std::int64_t pass;
    bool recording;
    PlaybackState playbackState;
    Demo demo;
    std::size_t nextInput;
};
