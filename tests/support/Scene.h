#pragma once

class Player;

// Play as the title screen leaves it, grown into a horde: the score counter, the player at its
// start and plain zombies that entered from random edges, on a headless terminal of a fixed
// size, with the real game's classes and sprites. Tests and benchmarks build the same scenes.
class Scene {
public:
    // The terminal's size; only before any manager exists, since curses reads it once.
    static void openTerminal(int columns, int rows);

    struct Options {
        // Zombies that enter together walk together for ever, in a line across the field; as
        // in play, where the horde grows kill by kill, they can come in a few at a time over
        // this many passes instead.
        int entryPasses = 0;
        // A zombie's touch ends the game and removes the zombie; a shielded player is never
        // touched, so the horde keeps its size pass after pass.
        bool shieldedPlayer = false;
    };

    // Starts the managers and loads the sprites if that has not happened yet, seeds the
    // generator, then builds the score counter, the player and the zombies, as many as the
    // world has room for.
    Scene(int zombies, unsigned seed, Options options);
    Scene(int zombies, unsigned seed) : Scene(zombies, seed, Options()) {}
    // Lets the world delete every object in it, and whatever their destructors leave.
    ~Scene();

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The game loop's own pass, without its wait.
    static void pass();

    Player* getPlayer() const { return p_player; }

private:
    Player* p_player;
};
