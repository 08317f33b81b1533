#pragma once

#include "Manager.h"

#include <string>

// Puts the terminal into the game's input mode and, once per pass, turns at most one key or
// first-button click into an event for the objects that asked for it.
class InputManager : public Manager {
public:
    static InputManager& getInstance();

    bool isValid(std::string event_type) const override;
    int startUp() override;
    void shutDown() override;

    void getInput();
    // Whether a read found the terminal gone: no key will ever come again.
    bool isTerminalLost() const { return terminalLost; }

private:
    InputManager();

    bool terminalLost;
};
