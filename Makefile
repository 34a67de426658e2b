# The front door: `make run` and `make test` set everything up on a fresh Debian 12 machine.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
SAMPLE := $(BUILD)/samples/Hello.app
APP ?= $(SAMPLE)

.PHONY: help deps configure build run test bench bench-compare asan clean

# A bare `make` names the two commands to start with and does nothing else.
help:
	@echo "make run     # installs what is missing, builds the two programs and the samples, and runs the sample app"
	@echo "make test    # the same set-up, builds everything, then every test (and says how many were skipped)"

deps:
	@scripts/deps.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# `make run` builds what it runs, the two programs and the sample apps, and none of the tests.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target vornhaven vornhaven_launcher samples
	$(BUILD)/vornhaven run "$(APP)"

# Most tests wait on frames, timers and X far longer than they compute, so twice as many run at
# once as there are cores, and four more; a test that computes all its time claims two places
# (cmake/Vornhaven.cmake). On two cores the suite takes 153 seconds with eight places and 158
# with six.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 + 4 )))

# CTest's summary is followed by the number of tests that were skipped (each with its reason in
# the log), so that "100% tests passed" does not hide them.
test: build
	@cd $(BUILD) || exit 1; status=0; ctest --output-on-failure -j $(TEST_JOBS) --timeout 300 \
	  --output-log Testing/make-test.log || status=$$?; \
	  echo "$$(grep -c '(Skipped)$$' Testing/make-test.log) tests skipped"; exit $$status

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@scripts/bench.sh $(BUILD)

# This tree's benchmarks against those of BASE (a revision), built in build-base/ and run side by
# side on one core, ROUNDS rounds; BENCH names the programs to run (all when empty).
CORE ?= $(shell echo $$(( $$(nproc --all) - 1 )))
ROUNDS ?= 3
BENCH ?=
bench-compare: configure
	@test -n "$(BASE)" || { echo "usage: make bench-compare BASE=<revision> [CORE=n] [ROUNDS=n] [BENCH='calls objc']"; exit 2; }
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@JOBS=$(JOBS) scripts/bench_compare.sh "$(BUILD)" "$(BASE)" "$(CORE)" "$(ROUNDS)" "$(BENCH)"

# Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVH_SANITIZE=ON
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS) -L unit

clean:
	rm -rf $(BUILD) $(BUILD)-asan
