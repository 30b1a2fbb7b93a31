# Two entry points, after ./scripts/setup.sh has installed what the build
# needs: `make demo` (builds the executable alone and runs it on an example)
# and `make test` (the test suite, optimised and then under the sanitizers).
JOBS ?= $(shell nproc)
BUILD ?= build/release
SAN_BUILD ?= build/sanitize

# A compiler cache, where the machine has one, makes a second build of the
# same sources (a run after a pull, the next CI run on the same machine)
# cost a fraction of the first.
# Paths are taken relative to the checkout, so that a fresh clone in another
# folder (as CI makes one) finds what an earlier one compiled.
CCACHE := $(shell command -v ccache 2>/dev/null)
LAUNCHER := $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

# Optimised as the default build type is, without its debug information,
# which nothing here reads and which slows the compile of the largest files.
RELEASE_FLAGS := -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
                 -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"

.PHONY: setup configure build demo test test-release test-sanitize bench clean

setup:
	./scripts/setup.sh

configure:
	cmake -S . -B $(BUILD) -G Ninja $(RELEASE_FLAGS) $(LAUNCHER)

# Only the executable: the test suite is not built for the demo.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target zarnu
	$(BUILD)/src/cli/zarnu metrics --pretty examples/demo.c

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test-release: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

# The optimised build's flags: code the sanitizers do not check compiles
# exactly as there, so the compiler cache compiles it once for both builds;
# the rest is instrumented at -O1 with assertions on (see CMakeLists.txt).
# The prediction caches the executable embeds are data, the same whichever
# build trains them: the optimised build's trainer makes them in seconds.
SEEDS := $(abspath $(BUILD))/src/languages/warm_start
test-sanitize: configure
	cmake --build $(BUILD) -j $(JOBS) --target zarnu_warm_start
	cmake -S . -B $(SAN_BUILD) -G Ninja $(RELEASE_FLAGS) -DZARNU_SANITIZE=ON -DZARNU_DFA_SEEDS_FROM=$(SEEDS) $(LAUNCHER)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SAN_BUILD) -j $(JOBS) --output-on-failure

test: test-release test-sanitize

bench:
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNU_BUILD_BENCH=ON $(LAUNCHER)
	cmake --build build/bench -j $(JOBS)

clean:
	rm -rf build
