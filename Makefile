# A thin front over CMake: `make`, `make test`, `make play`.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 600

.PHONY: all configure game test play asan asan-test bench clang fuzz soak valgrind install uninstall deb format clean

# Stops with CMake's one-line account of what the build in folder $(1) lacks; the libraries are
# looked for again first, in case they were installed since.
define need_libraries
	@if [ -f "$(1)/kestrin-missing.txt" ]; then cmake -S . -B "$(1)" >/dev/null; fi
	@if [ -f "$(1)/kestrin-missing.txt" ]; then cat "$(1)/kestrin-missing.txt" >&2; exit 1; fi
endef

all: configure
	$(call need_libraries,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# The game alone: what playing needs, without the test and benchmark programs.
game: configure
	cmake --build $(BUILD) -j $(JOBS) --target kestrin

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

play: game
	cd data && $(abspath $(BUILD))/kestrin

asan:
	@test -f $(ASAN_BUILD)/CMakeCache.txt || cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_SANITIZE=ON $(CMAKE_FLAGS)
	$(call need_libraries,$(ASAN_BUILD))
	cmake --build $(ASAN_BUILD) -j $(JOBS)

asan-test: asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench:
	@test -f $(BUILD)-bench/CMakeCache.txt || cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DKESTRIN_TESTS=OFF -DKESTRIN_BENCH=ON $(CMAKE_FLAGS)
	$(call need_libraries,$(BUILD)-bench)
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bench/kestrin_bench

# Everything built again with clang, whose warnings are errors too.
clang:
	@test -f $(BUILD)-clang/CMakeCache.txt || cmake -S . -B $(BUILD)-clang -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	$(call need_libraries,$(BUILD)-clang)
	cmake --build $(BUILD)-clang -j $(JOBS)

fuzz:
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_TESTS=OFF -DKESTRIN_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target sprite_fuzzer demo_fuzzer
	fuzz/run $(FUZZ_BUILD)/fuzz/sprite_fuzzer $(FUZZ_SECONDS)
	fuzz/run $(FUZZ_BUILD)/fuzz/demo_fuzzer $(FUZZ_SECONDS)

# Games back to back in tmux under the sanitizers, each to its own end.
soak: asan
	tests/soak/soak.sh $(ASAN_BUILD)/kestrin data $(SOAK_SECONDS)

# Every engine and game test, then a short game in tmux, under memcheck.
valgrind: all
	tests/valgrind/memcheck.sh -j $(JOBS) $(BUILD)/tests/engine_tests $(BUILD)/tests/game_tests
	tests/valgrind/game.sh $(BUILD)/kestrin data

# Shell code that names the manifest of an install into $(DESTDIR)$(PREFIX): each place gets
# one of its own under $(BUILD)/installed/, in folders named as the place, so that an install
# elsewhere from the same build does not make this one's files unknown.
manifest_of_prefix = place="$(DESTDIR)$(PREFIX)"; \
	case $$place in /*) ;; *) place="$(CURDIR)/$$place" ;; esac; \
	manifest="$(BUILD)/installed$$place/install_manifest.txt"

# DESTDIR (from the environment or the command line) stages the files for a package.
install: game
	cmake --install "$(BUILD)" --prefix "$(PREFIX)"
	@$(manifest_of_prefix); mkdir -p "$${manifest%/*}" && \
	    cp "$(BUILD)/install_manifest.txt" "$$manifest"

# The manifest names the files without DESTDIR, as they were meant to end up; the game's own
# folders go too once they are empty.
uninstall:
	@$(manifest_of_prefix); \
	test -f "$$manifest" || { echo "nothing installed into $$place from $(BUILD)"; exit 1; }; \
	failed=0; \
	while IFS= read -r file || [ -n "$$file" ]; do \
	    [ -n "$$file" ] || continue; \
	    rm -f "$(DESTDIR)$$file" && echo "removed $(DESTDIR)$$file" || failed=1; \
	    case $${file%/*} in */kestrin) rmdir "$(DESTDIR)$${file%/*}" 2>/dev/null || true ;; esac; \
	done < "$$manifest"; \
	[ $$failed = 0 ] && rm -f "$$manifest" && \
	    { (cd "$(BUILD)" && rmdir -p "installed$$place" 2>/dev/null) || true; }

# The Debian packages from this build, the game's and the engine's for other games:
# $(BUILD)/kestrin_<version>_<arch>.deb and $(BUILD)/libkestrin-engine-dev_<version>_<arch>.deb.
# What they pack is built first, on every core; CPack builds nothing. It needs dpkg-dev and file.
deb: configure
	cmake --build $(BUILD) -j $(JOBS) --target kestrin_packed
	cd "$(BUILD)" && cpack -G DEB

format:
	clang-format -i engine/*.h engine/*.cpp game/*.h game/*.cpp tests/*/*.cpp tests/*/*.h bench/*.h bench/*.cpp fuzz/*.cpp \
	    examples/*/*.cpp

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BUILD)-bench $(BUILD)-clang
