#include "AllocationCount.h"

#include "engine/Asciicast.h"
#include "engine/Demo.h"
#include "engine/Event.h"
#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/InputManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/ViewObject.h"
#include "engine/WorldManager.h"
#include "game/game.h"
#include "support/Inspect.h"
#include "support/Scene.h"

#include <benchmark/benchmark.h>
#include <curses.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// One full pass of the game loop's work on hordes of plain zombies, and the collision query
// alone beside the walk of the whole list it replaced, on the same scenes in the same run.
// Curses reads the terminal's size once, so each terminal size runs in a process of its own.

namespace {

struct Terminal {
    int columns;
    int rows;
};

const Terminal TERMINALS[] = {{80, 24}, {300, 80}};
const int HORDES[] = {100, 1000, 2000, 5000};
const unsigned SEED = 1;

std::unique_ptr<Scene> p_scene;
int sceneZombies = -1;

// The passes a zombie takes to cross the field of a screen of that size.
int crossingPasses(int columns, int rows) { return std::max(columns, rows) + 1; }

std::vector<Object*> solidObjects() {
    std::vector<Object*> solid;
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    for (ObjectListIterator li = all.createIterator(); !li.isDone(); li.next())
        if (li.currentObject()->isSolid())
            solid.push_back(li.currentObject());
    return solid;
}

// The world's answers and the reference's must be the same before either is timed.
void checkAgainstReference() {
    WorldManager& world = WorldManager::getInstance();
    const ObjectList all = world.getAllObjects();
    for (Object* p_o : solidObjects()) {
        const ObjectList got = world.isCollision(p_o);
        const ObjectList expected = inspect::fullScan(all, p_o);
        bool same = got.getCount() == expected.getCount();
        ObjectListIterator g = got.createIterator();
        for (ObjectListIterator e = expected.createIterator(); same && !e.isDone(); e.next()) {
            same = g.currentObject() == e.currentObject();
            g.next();
        }
        if (!same) {
            std::fprintf(stderr, "the world's collisions differ from the full walk's\n");
            std::exit(1);
        }
    }
}

// The horde of the given size, built on first use: its zombies enter over the time one takes
// to cross the field, so that they spread over it as a horde grown in play does; then it walks
// until every zombie has crossed and re-entered, and every buffer has reached its size.
void useScene(int zombies) {
    if (sceneZombies == zombies)
        return;
    p_scene.reset();
    const GraphicsManager& graphics = GraphicsManager::getInstance();
    const int crossing = crossingPasses(graphics.getHorizontal(), graphics.getVertical());
    Scene::Options options;
    options.entryPasses = crossing;
    options.shieldedPlayer = true;
    p_scene = std::make_unique<Scene>(zombies, SEED, options);
    for (int i = 0; i < crossing; i++)
        Scene::pass();
    checkAgainstReference();
    sceneZombies = zombies;
}

void benchPass(benchmark::State& state, int zombies) {
    useScene(zombies);
    const int objects = WorldManager::getInstance().getAllObjects().getCount();
    GameManager& game = GameManager::getInstance();
    const long long allocations_before = allocationCount();
    for (auto _ : state)
        game.pass();
    const double passes = static_cast<double>(state.iterations());
    state.counters["allocs/pass"] =
        static_cast<double>(allocationCount() - allocations_before) / passes;
    state.counters["objects"] = objects;
    state.SetItemsProcessed(state.iterations() * objects);
}

// A pass that reads a key each time, as a player's typing would give it, with the input
// manager keeping every code for a demo or not. The key is one the game ignores.
void benchFedPass(benchmark::State& state, int zombies, bool recording) {
    useScene(zombies);
    GameManager& game = GameManager::getInstance();
    InputManager& input = InputManager::getInstance();
    if (recording)
        input.startRecording(Demo());
    for (auto _ : state) {
        ungetch('x');
        game.pass();
    }
    if (recording)
        benchmark::DoNotOptimize(input.takeRecording().inputs.size());
}

// Every solid object asks once, as each zombie's move does in a pass.
template <typename Query> void benchQueries(benchmark::State& state, int zombies, Query query) {
    useScene(zombies);
    const std::vector<Object*> askers = solidObjects();
    const ObjectList all = WorldManager::getInstance().getAllObjects();
    long long contacts = 0;
    for (auto _ : state) {
        contacts = 0;
        for (Object* p_o : askers) {
            const ObjectList found = query(all, p_o);
            contacts += found.getCount();
        }
        benchmark::DoNotOptimize(contacts);
    }
    state.counters["queries"] = static_cast<double>(askers.size());
    state.counters["contacts"] = static_cast<double>(contacts);
}

void benchQuery(benchmark::State& state, int zombies) {
    benchQueries(state, zombies, [](const ObjectList&, Object* p_o) {
        return WorldManager::getInstance().isCollision(p_o);
    });
}

void benchReferenceQuery(benchmark::State& state, int zombies) {
    benchQueries(state, zombies,
                 [](const ObjectList& all, Object* p_o) { return inspect::fullScan(all, p_o); });
}

// The floor of a pass's contacts: both objects of every contact the queries find, in their order,
// reached through their handlers with an event that no handler acts on.
void benchDelivery(benchmark::State& state, int zombies) {
    useScene(zombies);
    std::vector<std::pair<Object*, Object*>> contacts;
    for (Object* p_o : solidObjects()) {
        const ObjectList found = WorldManager::getInstance().isCollision(p_o);
        for (ObjectListIterator li = found.createIterator(); !li.isDone(); li.next())
            contacts.emplace_back(p_o, li.currentObject());
    }
    Event ignored;
    for (auto _ : state)
        for (const auto& [p_mover, p_other] : contacts) {
            p_mover->eventHandler(&ignored);
            p_other->eventHandler(&ignored);
        }
    state.counters["contacts"] = static_cast<double>(contacts.size());
}

// A check and an export of a demo of the horde, each as the game runs one: a process of its own
// that starts the managers on a screen no terminal shows, loads the sprites from its folder,
// plays the whole demo unpaced and says whether it plays to its score. The demo is a horde that
// enters as useScene's does, with no key pressed, played for a minute and a half of the game.
const int HORDE_ZOMBIES = 100;
const int DEMO_PASSES = 2700;
const char* const DEMO_NAME = "horde.demo";

// The world the demo is played in, for checkDemo and exportDemo to build in place of the title.
void startHorde() {
    const GraphicsManager& graphics = GraphicsManager::getInstance();
    Scene::Options options;
    options.entryPasses = crossingPasses(graphics.getHorizontal(), graphics.getVertical());
    options.shieldedPlayer = true;
    // It lives as long as the process, which ends without taking the world down.
    new Scene(HORDE_ZOMBIES, SEED, options);
}

// Runs the work in a child that starts in the folder; its exit status, -1 if it had none.
template <typename Work> int inChild(const std::filesystem::path& folder, Work work) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (chdir(folder.c_str()) != 0 || quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0)
            _exit(100);
        _exit(work());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A folder with the game's sprites and the demo of the horde, that many passes long, recorded
// on a screen of the terminal's size; empty if it could not be made.
std::filesystem::path hordeDemoFolder(const Terminal& terminal, int passes) {
    char name[] = "/tmp/kestrin-bench-XXXXXX";
    if (mkdtemp(name) == nullptr)
        return {};
    const std::filesystem::path folder = name;
    for (const SpriteFile& entry : SPRITE_CATALOGUE)
        std::filesystem::copy_file(std::string(KESTRIN_DATA_DIR) + "/" + entry.file,
                                   folder / entry.file);
    const int recorded = inChild(folder, [&terminal, passes] {
        GraphicsManager::useHeadlessScreen(terminal.columns, terminal.rows, "xterm-256color",
                                           SWAP_ERASES_ONLY);
        GameManager& game = GameManager::getInstance();
        if (loadSprites() != 0)
            return 1;
        game.startRecording();
        startHorde();
        InputManager& input = InputManager::getInstance();
        while (input.getPassesRead() < passes)
            game.pass();
        Demo demo = game.takeRecording();
        demo.gameName = GAME_NAME;
        demo.gameVersion = GAME_VERSION;
        demo.score = findScoreCounter()->getValue();
        std::string why;
        return demo.write(DEMO_NAME, why) == 0 ? 0 : 1;
    });
    if (recorded != 0) {
        std::filesystem::remove_all(folder);
        return {};
    }
    return folder;
}

// Each iteration a whole check or export of the demo, from the fork to the child's end; the
// speed-up is the demo's time in the game, 33 ms a pass, over that wall time.
void benchDemoRun(benchmark::State& state, const Terminal& terminal, bool exporting) {
    const std::filesystem::path folder = hordeDemoFolder(terminal, DEMO_PASSES);
    if (folder.empty()) {
        state.SkipWithError("the horde's demo could not be recorded");
        return;
    }
    setenv("KESTRIN_DEMO", (folder / DEMO_NAME).c_str(), 1);
    const std::string cast = folder / "horde.cast";
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = inChild(folder, [&] {
            return exporting ? exportDemo(cast, startHorde) : checkDemo(startHorde);
        });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::filesystem::remove(cast);
        if (status != 0) {
            state.SkipWithError("the horde's demo does not play to its score");
            break;
        }
    }
    unsetenv("KESTRIN_DEMO");
    std::filesystem::remove_all(folder);
    state.counters["speed-up"] =
        static_cast<double>(state.iterations()) * DEMO_PASSES * Asciicast::PASS_MS / 1000 / seconds;
}

// A replay of a few seconds of the horde as a player watches one, paced at the speed given:
// its screen refreshed every pass as a terminal's would be, ending with its line, which says
// whether it played to the demo's score. Each iteration one whole replay, from the fork to the
// child's end. The horde enters in passes of its own, unpaced; the loop paces the passes after.
const int REPLAY_PASSES = 90;
const double REPLAY_SPEEDS[] = {1, 4};

void benchReplay(benchmark::State& state, const Terminal& terminal, double speed) {
    const std::filesystem::path folder =
        hordeDemoFolder(terminal, crossingPasses(terminal.columns, terminal.rows) + REPLAY_PASSES);
    if (folder.empty()) {
        state.SkipWithError("the horde's demo could not be recorded");
        return;
    }
    for (auto _ : state) {
        const int status = inChild(folder, [speed] {
            Demo demo;
            std::string why;
            if (Demo::read(DEMO_NAME, demo, why) != 0)
                return 1;
            GraphicsManager::useHeadlessScreen(demo.columns, demo.rows, "xterm-256color",
                                               SWAP_REFRESHES);
            GameManager& game = GameManager::getInstance();
            loadSprites();
            game.startPlayback(demo, why, speed, NO_CONTROLS);
            startHorde();
            game.run(33);
            return reportReplay(demo, "of the horde", why);
        });
        if (status != 0) {
            state.SkipWithError("the replay of the horde does not play to its score");
            break;
        }
    }
    std::filesystem::remove_all(folder);
}

// A copy costs what the list holds, not its capacity.
void benchListCopy(benchmark::State& state, int count) {
    ObjectList list;
    for (int i = 0; i < count; i++)
        list.insert(nullptr);
    for (auto _ : state) {
        ObjectList copy = list;
        benchmark::DoNotOptimize(&copy);
        benchmark::ClobberMemory();
    }
}

std::string terminalName(const Terminal& terminal) {
    return std::to_string(terminal.columns) + "x" + std::to_string(terminal.rows);
}

void registerBenchmarks(const Terminal& terminal, bool first_terminal) {
    const std::string size = terminalName(terminal);
    // First, while no manager has started in this process: their children start their own.
    for (const bool exporting : {false, true})
        benchmark::RegisterBenchmark(
            ((exporting ? "Export/" : "Check/") + size + "/" + std::to_string(HORDE_ZOMBIES))
                .c_str(),
            [&terminal, exporting](benchmark::State& state) {
                benchDemoRun(state, terminal, exporting);
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    // Paced replays take seconds: a few, on the first size only.
    if (first_terminal)
        for (const double speed : REPLAY_SPEEDS)
            benchmark::RegisterBenchmark(
                ("Replay/" + size + "/speed:" + std::to_string(static_cast<int>(speed))).c_str(),
                [&terminal, speed](benchmark::State& state) {
                    benchReplay(state, terminal, speed);
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(3);
    for (const int zombies : HORDES) {
        const std::string suffix = "/" + size + "/" + std::to_string(zombies);
        benchmark::RegisterBenchmark(("Query" + suffix).c_str(), benchQuery, zombies)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("ReferenceQuery" + suffix).c_str(), benchReferenceQuery,
                                     zombies)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Delivery" + suffix).c_str(), benchDelivery, zombies)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Pass" + suffix).c_str(), benchPass, zombies)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        if (zombies != 100 && zombies != 5000)
            continue;
        for (const bool recording : {false, true})
            benchmark::RegisterBenchmark(
                ((recording ? "RecordedPass" : "FedPass") + suffix).c_str(),
                [recording](benchmark::State& state, int count) {
                    benchFedPass(state, count, recording);
                },
                zombies)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
    }
    if (first_terminal)
        for (const int count : {10, 100, 1000, MAX_OBJECTS})
            benchmark::RegisterBenchmark(("ObjectListCopy/" + std::to_string(count)).c_str(),
                                         benchListCopy, count);
}

// Keeps the runs it shows, so that the summary can set them side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colours only for a terminal, so that the output can be kept in a file.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred)
                continue;
            // The median of the repetitions where there are several, else the one run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            // The name as registered, without what timing and repetitions add.
            const std::string name = run.run_name.function_name;
            if (!median && kept.count(name) != 0 && kept[name].median)
                continue;
            kept[name] = Kept{median, microseconds(run), run.counters};
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void printSummary(const Terminal& terminal) {
        const std::string size = terminalName(terminal);
        std::printf("\n| terminal | zombies | pass (ms) | objects/s | query (ms) | delivery (ms) | "
                    "reference query (ms) | query speed-up | reference pass (ms) | pass speed-up | "
                    "contacts | allocs/pass |\n");
        std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        for (const int zombies : HORDES) {
            const std::string suffix = "/" + size + "/" + std::to_string(zombies);
            if (kept.count("Pass" + suffix) == 0 || kept.count("Query" + suffix) == 0 ||
                kept.count("Delivery" + suffix) == 0 || kept.count("ReferenceQuery" + suffix) == 0)
                continue;
            const Kept& pass = kept["Pass" + suffix];
            const Kept& query = kept["Query" + suffix];
            const Kept& delivery = kept["Delivery" + suffix];
            const Kept& reference = kept["ReferenceQuery" + suffix];
            // The pass with the reference's queries in place of the world's.
            const double reference_pass = pass.time - query.time + reference.time;
            std::printf(
                "| %s | %d | %.3f | %.3g | %.3f | %.3f | %.3f | %.1fx | %.3f | %.1fx | %.0f | "
                "%.2f |\n",
                size.c_str(), zombies, pass.time / 1000, counter(pass, "items_per_second"),
                query.time / 1000, delivery.time / 1000, reference.time / 1000,
                reference.time / query.time, reference_pass / 1000, reference_pass / pass.time,
                counter(query, "contacts"), counter(pass, "allocs/pass"));
        }
        const std::string horde = "/" + size + "/" + std::to_string(HORDE_ZOMBIES);
        if (kept.count("Check" + horde) != 0 && kept.count("Export" + horde) != 0) {
            const Kept& check = kept["Check" + horde];
            const Kept& cast = kept["Export" + horde];
            std::printf("\n| terminal | zombies | demo (s) | check (ms) | check speed-up | "
                        "export (ms) | export speed-up |\n");
            std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
            std::printf("| %s | %d | %.1f | %.1f | %.0fx | %.1f | %.0fx |\n", size.c_str(),
                        HORDE_ZOMBIES, DEMO_PASSES * Asciicast::PASS_MS / 1000.0, check.time / 1000,
                        counter(check, "speed-up"), cast.time / 1000, counter(cast, "speed-up"));
        }
        const std::string replay = "Replay/" + size + "/speed:";
        if (kept.count(replay + "1") != 0 && kept.count(replay + "4") != 0) {
            const double paced = kept[replay + "1"].time / 1000;
            const double faster = kept[replay + "4"].time / 1000;
            std::printf("\n| terminal | zombies | paced (s) | replay at 1 (ms) | "
                        "replay at 4 (ms) | ratio |\n");
            std::printf("|---|---:|---:|---:|---:|---:|\n");
            std::printf("| %s | %d | %.2f | %.0f | %.0f | %.2f |\n", size.c_str(), HORDE_ZOMBIES,
                        REPLAY_PASSES * Asciicast::PASS_MS / 1000.0, paced, faster, paced / faster);
        }
        std::fflush(stdout);
    }

private:
    struct Kept {
        bool median = false;
        double time = 0;
        benchmark::UserCounters counters;
    };

    static double microseconds(const Run& run) {
        const double per_iteration = run.GetAdjustedRealTime();
        switch (run.time_unit) {
        case benchmark::kNanosecond:
            return per_iteration / 1000;
        case benchmark::kMillisecond:
            return per_iteration * 1000;
        case benchmark::kSecond:
            return per_iteration * 1000000;
        default:
            return per_iteration;
        }
    }

    static double counter(const Kept& kept_run, const char* name) {
        const auto found = kept_run.counters.find(name);
        return found == kept_run.counters.end() ? 0 : found->second.value;
    }

    std::map<std::string, Kept> kept;
};

bool hasFlag(const std::vector<std::string>& args, const std::string& flag) {
    for (const std::string& arg : args)
        if (arg.compare(0, flag.size(), flag) == 0)
            return true;
    return false;
}

int runOn(const Terminal& terminal, std::vector<std::string> args) {
    Scene::openTerminal(terminal.columns, terminal.rows);
    // Medians of repetitions unless the command line says otherwise.
    if (!hasFlag(args, "--benchmark_repetitions"))
        args.push_back("--benchmark_repetitions=5");
    if (!hasFlag(args, "--benchmark_report_aggregates_only"))
        args.push_back("--benchmark_report_aggregates_only=true");
    if (!hasFlag(args, "--benchmark_min_time"))
        args.push_back("--benchmark_min_time=0.2");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    int argc = static_cast<int>(argv.size());
    benchmark::Initialize(&argc, argv.data());
    if (benchmark::ReportUnrecognizedArguments(argc, argv.data()))
        return 1;
    registerBenchmarks(terminal, &terminal == &TERMINALS[0]);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(terminal);
    benchmark::Shutdown();
    // Before the managers go at exit, since the scene's objects leave through the world.
    p_scene.reset();
    return 0;
}

} // namespace

// --terminal=COLUMNSxROWS runs the benchmarks of that terminal alone, in this process; without
// it every terminal size runs in a child of its own, one after the other.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    for (size_t i = 1; i < args.size(); i++) {
        int columns = 0;
        int rows = 0;
        if (std::sscanf(args[i].c_str(), "--terminal=%dx%d", &columns, &rows) == 2) {
            args.erase(args.begin() + static_cast<long>(i));
            for (const Terminal& terminal : TERMINALS)
                if (terminal.columns == columns && terminal.rows == rows)
                    return runOn(terminal, args);
            std::fprintf(stderr, "no benchmarks for a terminal of %dx%d\n", columns, rows);
            return 1;
        }
    }
    int status = 0;
    for (const Terminal& terminal : TERMINALS) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            return runOn(terminal, args);
        int child_status = 0;
        if (child < 0 || waitpid(child, &child_status, 0) != child || !WIFEXITED(child_status) ||
            WEXITSTATUS(child_status) != 0)
            status = 1;
    }
    return status;
}
