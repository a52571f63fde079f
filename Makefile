# The two commands: `make demo` and `make test`. Both install what is missing.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PYTHON ?= /usr/bin/python3

.PHONY: all deps build demo test sanitize fuzz bench clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Stages the bundled example afiro and tells what was written.
demo: build
	$(BUILD)/lpstage examples/afiro
	@$(PYTHON) scripts/summary.py examples/afiro/tmp/default.mat

# Everything: the fuzzer for a while, the whole suite under the sanitizers,
# then the whole suite of the release build.
test: build fuzz sanitize
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

sanitize: deps
	cmake -S . -B build-asan -DLPSTAGE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

FUZZ_SECONDS ?= 60
fuzz: deps
	CXX=clang++-14 cmake -S . -B build-fuzz -DLPSTAGE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	tests/fuzz/run.sh build-fuzz/fuzz_reading $(FUZZ_SECONDS)

# Times the whole job against CoinMpsIO and GLPK merely reading the same files.
bench:
	@scripts/install-deps.sh bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLPSTAGE_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target lpstage bench_peers
	$(PYTHON) bench/run.py $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
