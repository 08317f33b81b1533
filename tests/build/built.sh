# shellcheck shell=bash
# built BUILD_DIR: what the build folder holds that was built, programs and libraries, one a
# line relative to the folder, sorted; CMake's own probes and what CPack stages aside.
built() {
    (cd "$1" && find . \( -path ./CMakeFiles -o -path ./_CPack_Packages \) -prune -o -type f \
        \( -perm -u+x -o -name '*.a' \) -print | sed 's|^\./||' | LC_ALL=C sort)
}

# What the game is built from: the engine's two libraries, the game's library and the program.
# shellcheck disable=SC2034 # for the tests that source this
GAME_BUILT=$(printf '%s\n' engine/libkestrin-engine.a engine/libkestrin-files.a \
    game/libkestrin_game.a kestrin |
    LC_ALL=C sort)
