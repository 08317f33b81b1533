#pragma once

// A game without a controlling terminal (started through setsid, su -c or runuser -l) gets no
// hang-up when its player goes: the program that started it stands in for the terminal, and
// its end, seen as a change of parent, is the player's.
class ParentWatch {
public:
    // Notes the parent when the process has no controlling terminal; called before anything of
    // the game starts, while that parent is still the program that started it.
    static void start();
    // Whether the parent noted has gone; never for a process with a controlling terminal.
    static bool parentGone();
};
