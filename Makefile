# Entry points for a fresh Debian 12 machine: every target installs what it
# lacks, configures and builds.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: deps build build-asan test run clean

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVASTOR_SANITIZE=ON -DVASTOR_BUILD_APP=OFF

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# The sanitizer build runs the engine, platform and command-line tests; the
# regular build runs everything and ends with CTest's summary.
test: build build-asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS) -LE slow
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

run: build
	@scripts/run-app.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
