#pragma once

#include "engine/Demo.h"
#include "engine/PrintableText.h"

#include <string>

class ViewObject;

// What a demo names the game by; another game's demo is not played.
const char* const GAME_NAME = "kestrin";
const char* const GAME_VERSION = KESTRIN_VERSION;

// The log of a check or an export, written beside the player's own, which it leaves as it was.
const char* const CHECK_LOG = "kestrin-check.log";
// The terminal type an export is written for unless another is asked for.
const char* const EXPORT_TERM = "xterm-256color";

// Why a demo read whole is still none this game plays: one of another game; empty when it is
// this game's.
inline std::string otherGame(const Demo& demo) {
    return demo.gameName == GAME_NAME
               ? std::string()
               : "it is a demo of another game (" + printableText(demo.gameName) + ")";
}

// A sprite file of the game and the label it is stored under.
struct SpriteFile {
    const char* file;
    const char* label;
};

// In load order; objects look these labels up when they are built.
inline const SpriteFile SPRITE_CATALOGUE[] = {
    {"title-screen-spr.txt", "titleScreen"},
    {"gameover-spr.txt", "gameover"},
    {"player-up-spr.txt", "playerUp"},
    {"player-down-spr.txt", "playerDown"},
    {"player-left-spr.txt", "playerLeft"},
    {"player-right-spr.txt", "playerRight"},
    {"bullet-up-spr.txt", "bulletUp"},
    {"bullet-down-spr.txt", "bulletDown"},
    {"bullet-right-spr.txt", "bulletRight"},
    {"bullet-left-spr.txt", "bulletLeft"},
    {"zombie-up-spr.txt", "zombieUp"},
    {"zombie-down-spr.txt", "zombieDown"},
    {"zombie-right-spr.txt", "zombieRight"},
    {"zombie-left-spr.txt", "zombieLeft"},
    {"sgun-up-spr.txt", "sgunUp"},
    {"sgun-down-spr.txt", "sgunDown"},
    {"sgun-right-spr.txt", "sgunRight"},
    {"sgun-left-spr.txt", "sgunLeft"},
    {"flamethrower-spr.txt", "flame"},
    {"ammo-pickup-spr.txt", "bulletPickup"},
    {"shotgun-pickup-spr.txt", "shotgunPickup"},
    {"flamethrower-pickup-spr.txt", "flamethrowerPickup"},
    {"barrier-spr.txt", "barrier"},
};

// Loads every picture of the game from the working directory under its label; returns how
// many of the files could not be loaded (not opened, or refused as malformed).
int loadSprites();

// After the game, once the terminal is back: one line on standard error that names how many
// sprite files could not be loaded, where from, and what to do; nothing when all were.
void reportUnloadedSprites(int failed);

// Puts the score counter at the top of the screen.
void drawHUD();

// The world a game starts in: the title screen and the score counter.
void startWorld();

// The score counter that drawHUD made (the last one, should there be more), or null.
ViewObject* findScoreCounter();

// After a game that was played, keeps its score in the table of best scores in the working
// folder, with its demo when one is given, and prints, on standard output, a line that says how
// the game ended, then the score with the best one.
void recordScore(Demo* p_demo = nullptr);

// The demo the launcher asks for through the environment (KESTRIN_DEMO, a file; or
// KESTRIN_DEMO_RANK, a rank of the table in the working folder) and how to name it: 1 with
// one to play, 0 when none is asked for, -1 after one line on standard output saying why the
// one asked for cannot be played.
int demoToPlay(Demo& demo, std::string& title);

// The speed the launcher asks a replay to play at (KESTRIN_SPEED: a plain decimal number from
// InputManager::MIN_SPEED to MAX_SPEED, 1 when not set): 0, or -1 after one line on standard
// error that says what it takes.
int speedToPlay(double& speed);

// After a replay, its one line: the score, or how the replay differs from the recording: by
// what its start found (differs, as GameManager::startPlayback said it; empty when nothing), by
// the pass its game ended at, or by its score (then 1, the exit status; else 0).
int reportReplay(const Demo& demo, const std::string& title, const std::string& differs);

// Asked by the launcher for a check (KESTRIN_CHECK): plays the demo asked for as demoToPlay()
// reads it, or else the demo of every entry of the table, each in a process of its own, and
// prints one line for each on standard output, as checkDemo() does; an entry that cannot be
// played has the line demoToPlay() gives it, and without a table the line --scores gives. 0
// when every demo kept plays to its score (an entry kept without one has none to check), else 1.
int checkDemos();

// Plays the demo asked for on a screen no terminal shows, unpaced and drawing every pass
// without refreshing, in the world `p_start` makes, and prints one line on standard output:
// the demo's name and score, then that it plays to its score, or how it differs. The score is
// the table's for a rank, the demo's own for a file. 0 when it plays to its score, else 1;
// managers start in this process, so once a process.
int checkDemo(void (*p_start)() = startWorld);

// Asked by the launcher for an export (KESTRIN_EXPORT): plays the demo asked for as
// checkDemo() does, but refreshing for a terminal of the type in KESTRIN_TERM (EXPORT_TERM
// when not set), and writes what each pass sent as an asciicast to `out`, a file it creates
// ("-" for standard output). 0; or 1 after one line on standard error when the demo, the type
// or the file is refused, or the demo plays differently, and then no file is left.
int exportDemo(const std::string& out, void (*p_start)() = startWorld);
