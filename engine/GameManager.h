#pragma once

#include "Demo.h"
#include "InputManager.h"
#include "Manager.h"

#include <functional>
#include <string>
#include <utility>

// Starts every other manager, runs the fixed-rate game loop and shuts the managers down again.
class GameManager : public Manager {
public:
    static GameManager& getInstance();

    bool isValid(std::string event_type) const override;
    using Manager::startUp;
    int startUp(long seed);
    void shutDown() override;

    // Runs passes until the game is over, one of the ending signals (interrupt, terminate,
    // quit, hang-up) comes or the input is over, then shuts down. A pass lasts frame_time ms,
    // and one that overruns it logs "Taking too long"; a playback runs at its speed instead (a
    // pass of frame_time ms divided by it, none at all when UNPACED, a late pass starting the
    // next at once) and, paused, reads its controls every frame_time ms.
    void run(int frame_time);
    // One pass of the loop without its wait: step event, input, update, draw, swap; while a
    // playback is paused, only its controls are read.
    void pass();
    void setGameOver(bool new_game_over) { gameOver = gameOver || new_game_over; }
    // Called after every pass that ran the game, right after its swap, for a caller that keeps
    // what each pass showed, such as what its refresh sent (GraphicsManager::takeSentBytes);
    // empty for none. It may end the game with setGameOver.
    void setAfterPass(std::function<void()> after) { afterPass = std::move(after); }
    int getFrameTime() const { return frameTime; }

    // Records the game from the next pass on: the generator starts again from the seed the
    // recording keeps, with the terminal's start-up size, the digest of the sprites loaded and
    // the fingerprint of the generator.
    void startRecording();
    // The recording, ended after the last pass run; the game adds its name, version and score.
    Demo takeRecording();
    // Plays the demo from the next pass on, as if the terminal had had the demo's size at
    // start-up and had then been resized to its own; the input manager delivers its codes, at
    // the speed given, with the controls given (see InputManager::startPlayback). -1 with one
    // line in why when the game cannot come out the same, since the generator's numbers or the
    // sprites loaded are not those it was recorded with; it plays all the same.
    int startPlayback(const Demo& demo, std::string& why, double speed = 1,
                      PlaybackControls controls = CONTROLS_FROM_TERMINAL);

    // The signal that ended the loop, 0 if none did.
    int getEndingSignal() const;
    // Whether the loop ended because the terminal went away.
    bool hasLostTerminal() const;
    // Ends the process by that signal, so that its parent sees why, and by a hang-up after the
    // terminal went away; returns only if neither happened, or when hang-ups were ignored.
    void reraiseEndingSignal() const;

private:
    GameManager();

    bool gameOver;
    int frameTime;
    std::uint32_t seed;
    std::function<void()> afterPass;
};
