// Letterfall: letters fall from the top of the terminal; catch them with the paddle before the
// time runs out. Left and right arrows (or a and d) move the paddle, q quits. The last game is
// kept as letterfall.demo; `letterfall --check letterfall.demo` plays it again, with no terminal
// and as fast as it goes, and says whether it comes to the same score.
#include <kestrin/Demo.h>
#include <kestrin/EventCollision.h>
#include <kestrin/EventKeyboard.h>
#include <kestrin/EventOut.h>
#include <kestrin/EventStep.h>
#include <kestrin/EventView.h>
#include <kestrin/GameManager.h>
#include <kestrin/GraphicsManager.h>
#include <kestrin/InputManager.h>
#include <kestrin/LogManager.h>
#include <kestrin/ResourceManager.h>
#include <kestrin/Sprite.h>
#include <kestrin/ViewObject.h>
#include <kestrin/WorldManager.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Curses' codes for the arrow keys, which the engine passes on as they come.
const int LEFT_ARROW = 260;
const int RIGHT_ARROW = 261;
const int STEPS_PER_SECOND = 30;
const int ROUND_SECONDS = 30;
const int STEPS_BETWEEN_LETTERS = 20;
const char* const DEMO_FILE = "letterfall.demo";

int caught = 0;
int missed = 0;

// Counters change through view events, which reach every counter of that label.
void count(const char* label, int change) {
    EventView view(label, change, true);
    WorldManager::getInstance().onEvent(&view);
}

// Sprites are looked up by label; a missing one was logged when its file failed to load.
bool wearSprite(Object& object, const char* label) {
    Sprite* const p_sprite = ResourceManager::getInstance().getSprite(label);
    if (p_sprite == nullptr) {
        LogManager::getInstance().writeLog("letterfall: no sprite %s", label);
        return false;
    }
    object.setSprite(p_sprite);
    return true;
}

// One letter, falling at its own speed until the paddle catches it or it leaves the screen.
class Letter : public Object {
public:
    Letter() {
        setType("Letter");
        // Passable: letters fall through one another, yet still meet the paddle.
        setSolidness(PASSABLE);
        if (wearSprite(*this, "letters") && getSprite()->getFrameCount() > 0) {
            // Each frame is a letter; a still sprite shows one of them.
            setSpriteSlowdown(0);
            setSpriteIndex(static_cast<int>(random() % getSprite()->getFrameCount()));
        }
        const int columns = WorldManager::getInstance().getBoundary().getHorizontal();
        setPosition(Position(static_cast<int>(random() % columns), 2));
        setYVelocity(0.2f + static_cast<float>(random() % 4) * 0.1f);
    }

    int eventHandler(Event* p_e) override {
        if (p_e->getType() == COLLISION_EVENT) {
            const EventCollision* const p_collision = static_cast<EventCollision*>(p_e);
            Object* const p_other = p_collision->getObject1() == this ? p_collision->getObject2()
                                                                      : p_collision->getObject1();
            if (p_other->getType() != "Paddle")
                return 0;
            caught++;
            leave("Caught");
            return 1;
        }
        if (p_e->getType() == OUT_EVENT) {
            missed++;
            leave("Missed");
            return 1;
        }
        return 0;
    }

private:
    // Intangible at once, so that the paddle cannot catch it again before the world deletes it.
    void leave(const char* counter) {
        setSolidness(INTANGIBLE);
        count(counter, 1);
        WorldManager::getInstance().markForDelete(this);
    }
};

// The player's paddle on the row above the bottom, moved two columns a key press.
class Paddle : public Object {
public:
    Paddle() {
        setType("Paddle");
        wearSprite(*this, "paddle");
        const Box world = WorldManager::getInstance().getBoundary();
        setPosition(Position((world.getHorizontal() - getBox().getHorizontal()) / 2,
                             world.getVertical() - 2));
        registerInterest(KEYBOARD_EVENT);
    }

    int eventHandler(Event* p_e) override {
        if (p_e->getType() != KEYBOARD_EVENT)
            return 0;
        const int key = static_cast<EventKeyboard*>(p_e)->getKey();
        if (key == 'q')
            GameManager::getInstance().setGameOver(true);
        else if (key == LEFT_ARROW || key == 'a')
            slide(-2);
        else if (key == RIGHT_ARROW || key == 'd')
            slide(2);
        else
            return 0;
        return 1;
    }

private:
    void slide(int columns) {
        const int last =
            WorldManager::getInstance().getBoundary().getHorizontal() - getBox().getHorizontal();
        Position where = getPosition();
        where.setX(std::max(0, std::min(last, where.getX() + columns)));
        WorldManager::getInstance().moveObject(this, where);
    }
};

// The round's clock: it drops the letters, counts the seconds down and ends the game at zero.
class Round : public Object {
public:
    Round() : steps(0), secondsLeft(ROUND_SECONDS) {
        setType("Round");
        setSolidness(INTANGIBLE);
        registerInterest(STEP_EVENT);
    }

    // Nothing of its own to draw: the time shows on its counter.
    void draw() override {}

    int eventHandler(Event* p_e) override {
        if (p_e->getType() != STEP_EVENT)
            return 0;
        steps++;
        if (steps % STEPS_BETWEEN_LETTERS == 0)
            new Letter;
        if (steps % STEPS_PER_SECOND == 0) {
            secondsLeft--;
            count("Time", -1);
            if (secondsLeft == 0)
                GameManager::getInstance().setGameOver(true);
        }
        return 1;
    }

private:
    int steps;
    int secondsLeft;
};

void addCounter(const char* label, ViewObjectLocation where, int value, int color) {
    ViewObject* const p_counter = new ViewObject;
    p_counter->setViewString(label);
    p_counter->setLocation(where);
    p_counter->setValue(value);
    p_counter->setColor(color);
}

void loadSprites() {
    ResourceManager& resources = ResourceManager::getInstance();
    resources.loadSprite("letters-spr.txt", "letters");
    resources.loadSprite("paddle-spr.txt", "paddle");
}

void startRound() {
    addCounter("Caught", TOP_LEFT, 0, 2);
    addCounter("Time", TOP_CENTER, ROUND_SECONDS, 3);
    addCounter("Missed", TOP_RIGHT, 0, 1);
    new Paddle;
    new Round;
}

// The game just played, for a check to play again; the player's result stands without it.
void keepDemo(GameManager& game) {
    Demo demo = game.takeRecording();
    demo.gameName = "letterfall";
    demo.gameVersion = "1.0";
    demo.score = caught;
    std::string why;
    if (demo.write(DEMO_FILE, why) != 0)
        std::fprintf(stderr, "letterfall: %s not kept: %s\n", DEMO_FILE, why.c_str());
}

// Plays the demo on a screen of its own, which needs no terminal, without waiting between
// passes; one line says whether it came to its score.
int check(const char* p_path) {
    Demo demo;
    std::string why;
    if (Demo::read(p_path, demo, why) != 0) {
        std::printf("%s: %s\n", p_path, why.c_str());
        return 1;
    }
    // The player's log of the last round stays as it was.
    LogManager::useFileName("letterfall-check.log");
    // Any type will do, since nothing is shown; this one every terminfo has.
    GraphicsManager::useHeadlessScreen(demo.columns, demo.rows, "xterm-256color", SWAP_ERASES_ONLY);
    GameManager& game = GameManager::getInstance();
    const GraphicsManager& graphics = GraphicsManager::getInstance();
    if (!graphics.isStarted()) {
        std::printf("%s: %s\n", p_path, graphics.getStartUpFailure().c_str());
        return 1;
    }
    loadSprites();
    std::string differs;
    game.startPlayback(demo, differs, InputManager::UNPACED, NO_CONTROLS);
    startRound();
    game.run(33);
    game.reraiseEndingSignal();

    const InputManager& input = InputManager::getInstance();
    // A game that came to its own end first cannot have come to the demo's score.
    if (differs.empty() && input.getPlaybackState() != PLAYBACK_FINISHED)
        differs = "the game ended at pass " + std::to_string(input.getPassesRead()) +
                  ", the demo at pass " + std::to_string(demo.lastPass);
    if (!differs.empty()) {
        std::printf("%s: differs: %s\n", p_path, differs.c_str());
        return 1;
    }
    if (caught != demo.score) {
        std::printf("%s: differs (caught %d, the demo %d)\n", p_path, caught, demo.score);
        return 1;
    }
    std::printf("%s: plays to its score (caught %d)\n", p_path, caught);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0)
        return check(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: letterfall [--check DEMO]\n");
        return 2;
    }
    // The first call starts every manager: log, world, graphics, input, resources.
    GameManager& game = GameManager::getInstance();
    if (!GraphicsManager::getInstance().isStarted())
        return 1;
    loadSprites();
    game.startRecording();
    startRound();
    game.run(33);
    keepDemo(game);

    // The terminal is the player's again: the result stays on it, even after Ctrl-C, which
    // then ends the game as the signal would have, so that its shell sees why.
    std::printf("Letterfall: caught %d, missed %d\n", caught, missed);
    std::fflush(stdout);
    game.reraiseEndingSignal();
    return 0;
}
