# Entry points for a fresh Debian 12 machine: every target installs what it
# lacks, configures and builds.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds per fuzz target: FUZZ_SECONDS for `make fuzz`, the smoke in `make test`.
FUZZ_SECONDS ?= 180
FUZZ_SMOKE_SECONDS ?= 15

.PHONY: deps build build-asan build-fuzz test fuzz run clean

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVASTOR_SANITIZE=ON -DVASTOR_BUILD_APP=OFF

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVASTOR_FUZZ=ON -DVASTOR_BUILD_APP=OFF -DBUILD_TESTING=OFF

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j$(JOBS)

build-fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_targets

# The sanitizer build runs the engine, platform and command-line tests; the
# regular build runs everything; then each fuzz target runs briefly.
test: build build-asan build-fuzz
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS) -LE slow
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

# Every fuzz target for FUZZ_SECONDS; prints executions and findings.
fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

run: build
	@scripts/run-app.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
