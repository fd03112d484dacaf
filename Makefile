# Entry points for a fresh Debian 12 machine: every target installs what it
# lacks, configures and builds.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= $(ASAN_BUILD)
# Seconds per fuzz target: FUZZ_SECONDS for `make fuzz`, the smoke in `make test`.
FUZZ_SECONDS ?= 180
FUZZ_SMOKE_SECONDS ?= 15

# ccache (when installed): one cache outside the clone for every build of
# every clone; paths below the clone are hashed relative to it, so a fresh
# clone elsewhere finds what an earlier one compiled.
export CCACHE_DIR ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/vastor-ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_MAXSIZE ?= 20G
# The tests' precompiled headers (tests/CMakeLists.txt) are cached only when
# the cache does not hold their defines and build times against them.
export CCACHE_SLOPPINESS := pch_defines,time_macros

.PHONY: deps build build-asan build-fuzz test format format-check fuzz run screenshots tsan \
  bench bench-memory install deb clean windows test-windows

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVASTOR_WERROR=ON

# The sanitizer build is also the fuzz build: clang with address and
# undefined-behaviour sanitizers and libFuzzer's coverage, assertions on, at
# -O1; its tests run and its fuzz targets are smoked.
$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DVASTOR_FUZZ=ON -DVASTOR_BUILD_APP=OFF -DVASTOR_WERROR=ON -DVASTOR_TEST_PER_PROGRAM=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j$(JOBS)

build-fuzz: build-asan

# Every C++ file as clang-format lays it out (.clang-format); `make format`
# rewrites them so.
SOURCES = $(shell find engine platform app cli tests fuzz bench \( -name '*.cpp' -o -name '*.h' \))
format-check: deps
	@echo "clang-format --dry-run --Werror: every C++ source"
	@clang-format --dry-run --Werror $(SOURCES)

format: deps
	clang-format -i $(SOURCES)

# The layout first; the sanitizer build (also the fuzz build), whose fuzz
# targets each run briefly and whose tests run; the work done ahead on threads
# under the thread sanitizer; the regular build with everything; last the
# Windows build's tests under Wine, whose checks of archives end the output
# with their summary, and the time of each phase. Every build treats warnings
# as errors. Tests labelled slow (a 2,000-file tree, the packages) and the
# property tests run in the regular build only, as do the reruns with zlib
# inflating every chunk.
TEST_TIMES = $(BUILD)/test-times.tsv
PHASE = scripts/timed-phase.sh $(TEST_TIMES)
CTEST_JOBS ?= $(shell echo $$(( $(JOBS) + 1 )))
test: deps
	@mkdir -p $(BUILD) && rm -f $(TEST_TIMES)
	@$(PHASE) "format check" $(MAKE) -s format-check
	@$(PHASE) "build: sanitizers and fuzz (clang)" $(MAKE) -s build-asan
	@$(PHASE) "fuzz smoke ($(FUZZ_SMOKE_SECONDS) s per target)" fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)
	@$(PHASE) "tests: sanitizers" ctest --test-dir $(ASAN_BUILD) --output-on-failure \
	  -j$(CTEST_JOBS) --timeout 600 -LE 'slow|property|zlib_only'
	@$(PHASE) "build and tests: thread sanitizer" $(MAKE) -s tsan
	@$(PHASE) "build: regular with the desktop program" $(MAKE) -s build
	@$(PHASE) "tests: regular" ctest --test-dir $(BUILD) --output-on-failure -j$(CTEST_JOBS) \
	  --timeout 600
	@$(PHASE) "build: Windows" $(MAKE) -s windows
	@$(PHASE) "tests: Windows under Wine" $(MAKE) -s test-windows
	@$(PHASE) --report

# The Windows build in $(WIN_BUILD): bck.exe and the engine, platform and
# command-line tests, cross-built with MinGW-w64. `make test-windows` runs
# them under Wine (headless, in a Wine prefix of their own), then compares
# archives written and restored by bck.exe and by the Linux build's bck.
# Optimised as the regular build, without debugging information, which no
# debugger reads there and which takes a third of the build's time.
WIN_BUILD ?= build-win

$(WIN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DVASTOR_WERROR=ON

windows: deps $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j$(JOBS)

test-windows: windows $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target bck
	scripts/test-windows.sh $(WIN_BUILD) $(BUILD)/bin/bck

# Every fuzz target for FUZZ_SECONDS; prints executions and findings.
fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

run: build
	@scripts/run-app.sh $(BUILD)

# PNGs of every kind of box and of the desktop program's windows (the main
# window's pages with the focused button, the progress window, the folder
# picker), drawn on Qt's offscreen platform, in $(BUILD)/screenshots/.
screenshots: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target app_screenshots
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/app_screenshots $(BUILD)/screenshots

# The chunks compressed ahead on worker threads, under the thread sanitizer.
TSAN_BUILD ?= build-tsan
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVASTOR_BUILD_APP=OFF -DVASTOR_WERROR=ON \
	  -DBUILD_TESTING=ON -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target engine_parallel_tests engine_reader_tests
	$(TSAN_BUILD)/bin/engine_parallel_tests
	$(TSAN_BUILD)/bin/engine_reader_tests --gtest_filter='*Parallel*:*Inspector*'

# Times bck against zip, tar with gzip, pigz and the chunked-zlib limit on a
# generated corpus (BENCH_MB megabytes) and on BENCH_SMALL small files in
# nested folders, restore and test also with zlib alone, and counts the
# system calls per file of backup and restore (strace); the table and the
# goals go to build/bench/results.md, the chart to build/bench/results.png.
BENCH_DIR ?= $(BUILD)/bench
BENCH_MB ?= 100
BENCH_SMALL ?= 5000
BENCH_REPS ?= 5

$(BENCH_DIR)/chunk_reference: bench/chunk_reference.cpp
	@mkdir -p $(BENCH_DIR)
	c++ -O2 -std=c++20 -Wall -Wextra $< -o $@ -lz -pthread

$(BENCH_DIR)/corpus-$(BENCH_MB).stamp: bench/make_corpus.py
	rm -rf $(BENCH_DIR)/corpus $(BENCH_DIR)/corpus-*.stamp
	python3 bench/make_corpus.py $(BENCH_DIR)/corpus --size-mb $(BENCH_MB)
	touch $@

$(BENCH_DIR)/small-$(BENCH_SMALL).stamp: bench/make_corpus.py
	rm -rf $(BENCH_DIR)/small $(BENCH_DIR)/small-*.stamp
	python3 bench/make_corpus.py $(BENCH_DIR)/small --small $(BENCH_SMALL)
	touch $@

bench: build $(BENCH_DIR)/chunk_reference
	@bench/install-peers.sh
	$(MAKE) $(BENCH_DIR)/corpus-$(BENCH_MB).stamp $(BENCH_DIR)/small-$(BENCH_SMALL).stamp
	python3 bench/run_bench.py --bck $(BUILD)/bin/bck --reference $(BENCH_DIR)/chunk_reference \
	  --out $(BENCH_DIR) --reps $(BENCH_REPS)
	python3 bench/plot_results.py $(BENCH_DIR)/results.json

# Peak resident memory of backup, restore and test of one 1 GB file, of
# restore of 300,000 empty entries and of list and test of a 9 MB file-ID list.
bench-memory: build
	@bench/install-peers.sh
	python3 bench/memory_check.py --bck $(BUILD)/bin/bck --out $(BENCH_DIR)/memory

# Installs bck, its manual page and completion, and the desktop program with
# its menu entry and icon under $(DESTDIR)$(PREFIX).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian packages bck and vastor-backup, in $(BUILD)/packages/.
deb: build
	cd $(BUILD) && cpack -B packages

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(TSAN_BUILD)
