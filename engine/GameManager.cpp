#include "GameManager.h"

#include "Box.h"
#include "Clock.h"
#include "Digest.h"
#include "EventStep.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "ParentWatch.h"
#include "ResourceManager.h"
#include "Utility.h"
#include "WorldManager.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

// The first ending signal that came, 0 while none has.
volatile sig_atomic_t endingSignal = 0;

// Whether the game was started with hang-ups ignored, as by nohup.
bool hangUpIgnored = false;

// Ends the process by the signal, so that its parent sees why; with plain system calls only,
// since a second signal ends the game from within its handler.
void endBySignal(int signal_number) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    // A quit would otherwise leave a core file in the game's folder.
    if (signal_number == SIGQUIT) {
        const rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
    }
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
}

// The first signal lets the pass in progress finish and the managers shut down in order; a
// second one, when that shut-down is stuck or too slow for the player, ends the game at once.
void noteEndingSignal(int signal_number) {
    if (endingSignal == 0) {
        endingSignal = signal_number;
        return;
    }
    GraphicsManager::restoreTerminalFromSignal();
    endBySignal(signal_number);
}

// Before curses starts, which then keeps these handlers instead of installing its own. A signal
// that whoever started the game chose to ignore stays ignored, as curses would leave it.
void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = noteEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : ENDING_SIGNALS)
        sigaddset(&action.sa_mask, signal_number);
    // Curses' reads and writes go on; the loop's sleep is cut short all the same.
    action.sa_flags = SA_RESTART;
    for (const int signal_number : ENDING_SIGNALS) {
        struct sigaction found {};
        sigaction(signal_number, nullptr, &found);
        if (found.sa_handler == SIG_IGN) {
            hangUpIgnored = hangUpIgnored || signal_number == SIGHUP;
            continue;
        }
        sigaction(signal_number, &action, nullptr);
    }
}

// Seeds the generator and gives a digest of its first numbers from the seed, then seeds it
// again, so that the game draws the numbers it would have drawn: what a demo keeps of the C
// library's random(), which differs from one library to another.
std::uint64_t seedWithFingerprint(std::uint32_t seed) {
    srandom(seed);
    Digest digest;
    for (int i = 0; i < 8; i++)
        digest.add(random());
    srandom(seed);
    return digest.value();
}

// A pace other than the game's own, in microseconds: what is left of it is slept out, and a
// pass late for it starts the next at once with no line, since that pace is nobody's frame.
void waitOut(const Clock& clock, long long pace) {
    if (pace > 0)
        usleep(static_cast<useconds_t>(sleepTime(pace - clock.splitMicroseconds(), pace)));
}

} // namespace

GameManager::GameManager() : gameOver(false), frameTime(33), seed(0) {
    startUp(static_cast<long>(std::time(nullptr)));
}

GameManager& GameManager::getInstance() {
    static GameManager gm;
    return gm;
}

bool GameManager::isValid(std::string event_type) const { return event_type == STEP_EVENT; }

int GameManager::startUp(long start_seed) {
    // First of all, while the parent is surely still the program that started the game.
    ParentWatch::start();
    LogManager& log = LogManager::getInstance();
    log.writeLog("LogManager started");
    WorldManager& world = WorldManager::getInstance();
    log.writeLog("WorldManager started");
    installSignalHandlers();
    const GraphicsManager& graphics = GraphicsManager::getInstance();
    log.writeLog("GraphicsManager started");
    InputManager::getInstance();
    log.writeLog("InputManager Started");
    ResourceManager::getInstance();
    log.writeLog("ResourceManager started");

    const Box screen(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
    world.setBoundary(screen);
    world.setView(screen);
    seed = static_cast<std::uint32_t>(start_seed);
    srandom(seed);
    return 0;
}

void GameManager::startRecording() {
    const GraphicsManager& graphics = GraphicsManager::getInstance();
    Demo header;
    header.seed = seed;
    header.columns = graphics.getHorizontal();
    header.rows = graphics.getVertical();
    header.spriteDigest = ResourceManager::getInstance().getSpriteDigest();
    header.randomFingerprint = seedWithFingerprint(seed);
    InputManager::getInstance().startRecording(header);
}

Demo GameManager::takeRecording() { return InputManager::getInstance().takeRecording(); }

int GameManager::startPlayback(const Demo& demo, std::string& why, double speed,
                               PlaybackControls controls) {
    seed = demo.seed;
    const std::uint64_t fingerprint = seedWithFingerprint(seed);
    GraphicsManager::getInstance().startAtSize(demo.columns, demo.rows);
    const Box screen(Position(0, 0), demo.columns, demo.rows);
    WorldManager& world = WorldManager::getInstance();
    world.setBoundary(screen);
    world.setView(screen);
    InputManager::getInstance().startPlayback(demo, speed, controls);
    // With other random numbers nothing else could match; a demo of the first format version
    // has no fingerprint to compare.
    if (demo.randomFingerprint != 0 && demo.randomFingerprint != fingerprint)
        why = "recorded with another C library's random numbers";
    // Another picture is another collision box, so another game.
    else if (demo.spriteDigest != ResourceManager::getInstance().getSpriteDigest())
        why = "the sprite files are not those it was recorded with";
    else
        return 0;
    return -1;
}

void GameManager::run(int frame_time) {
    frameTime = frame_time;
    Clock clock;
    const InputManager& input = InputManager::getInstance();
    while (!gameOver && endingSignal == 0 && !input.isInputOver()) {
        clock.delta();
        pass();
        if (input.isPaused()) {
            waitOut(clock, frameTime * 1000LL);
        } else if (input.getSpeed() != 1) {
            waitOut(clock, static_cast<long long>(frameTime * 1000.0 / input.getSpeed()));
        } else {
            const long long time_left = frameTime - clock.split();
            if (time_left < 0)
                LogManager::getInstance().writeLog("Taking too long");
            else
                usleep(static_cast<useconds_t>(sleepTime(time_left, frameTime) * 1000));
        }
    }
    shutDown();
}

void GameManager::pass() {
    InputManager& input = InputManager::getInstance();
    // The game stands still, but whoever watches it can still resume it or end it.
    if (input.isPaused()) {
        input.readControls();
        return;
    }
    EventStep step;
    onEvent(&step);
    input.getInput();
    WorldManager& world = WorldManager::getInstance();
    world.update();
    world.draw();
    GraphicsManager::getInstance().swapBuffers();
    if (afterPass)
        afterPass();
}

int GameManager::getEndingSignal() const { return endingSignal; }

bool GameManager::hasLostTerminal() const { return InputManager::getInstance().isTerminalLost(); }

void GameManager::reraiseEndingSignal() const {
    if (endingSignal != 0)
        endBySignal(endingSignal);
    // A terminal that went away is a hang-up that never came.
    else if (hasLostTerminal() && !hangUpIgnored)
        endBySignal(SIGHUP);
}

void GameManager::shutDown() {
    LogManager& log = LogManager::getInstance();
    log.writeLog("GameManager::shutDown: started shutting down");
    ResourceManager::getInstance().shutDown();
    log.writeLog("GameManager::shutDown: shut down resource manager");
    InputManager::getInstance().shutDown();
    log.writeLog("GameManager::shutDown: shut down input manager");
    GraphicsManager::getInstance().shutDown();
    log.writeLog("GameManager::shutDown: shut down graphics manager");
    WorldManager::getInstance().Manager::shutDown();
    log.writeLog("GameManager::shutDown: shut down world manager");
    log.writeLog("GameManager::shutDown: about to shut down log manager");
    log.shutDown();
}
