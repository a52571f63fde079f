# Each target installs the Debian packages it needs first
# (scripts/install-deps.sh); the builds are CMake's presets
# (CMakePresets.json): build, build-asan, build-tsan and build-fuzz.
JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 2); [ $$n -gt 8 ] && n=8; echo $$n)
PYTHON ?= /usr/bin/python3
export CMAKE_BUILD_PARALLEL_LEVEL = $(JOBS)
export CTEST_PARALLEL_LEVEL = $(JOBS)
# The fuzz build's test runs for this long.
export FUZZ_SECONDS ?= 60
# Where make install puts the command, the Octave module and the package lpstage;
# OCTAVE_SITE, where it puts the PKG_ADD that lets Octave find the module
# (empty: Octave's own site folder, for the prefixes /usr/local and /usr).
PREFIX ?= /usr/local
OCTAVE_SITE ?=

.PHONY: all build demo install check test sanitize tsan fuzz package bench clean

all: build

build:
	@scripts/install-deps.sh demo
	cmake --workflow --preset demo

# Stages the bundled example afiro and tells what was written.
demo: build
	build/lpstage examples/afiro
	@$(PYTHON) scripts/summary.py examples/afiro/tmp/default.mat

# The demo's build installed under PREFIX: bin/lpstage,
# share/lpstage/octave/ and the package lpstage where Debian's python3 finds it.
install: build
	cmake -S . -B build -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DLPSTAGE_OCTAVE_SITE_DIR=$(OCTAVE_SITE) > /dev/null
	cmake --install build

# The unit, Octave, package and end-to-end tests of the release build, with
# no fuzzing and no sanitizers.
check:
	@scripts/install-deps.sh check
	cmake --workflow --preset release

# Everything: the fuzzer for a while, the whole suite under the sanitizers,
# the threads test under ThreadSanitizer, then the whole suite of the
# release build.
test: fuzz sanitize tsan check

sanitize:
	@scripts/install-deps.sh check
	cmake --workflow --preset asan

# The reading's threads under ThreadSanitizer: one thread against several,
# compressed input, two Python threads reading at once.
tsan:
	@scripts/install-deps.sh check
	cmake --workflow --preset tsan

fuzz:
	@scripts/install-deps.sh fuzz
	cmake --workflow --preset fuzz

# The Octave package build/lpstage-VERSION.tar.gz, for `pkg install`.
package: build
	cmake --build --preset demo --target octave_package

# Times the whole job against CoinMpsIO and GLPK merely reading the same
# files, and puts the table into docs/performance.md.
bench:
	@scripts/install-deps.sh bench
	cmake --preset release -DLPSTAGE_BENCH=ON
	cmake --build --preset release --target lpstage lpstage_mex lpstage_python bench_peers bench_name_index
	$(PYTHON) bench/run.py build --readme docs/performance.md

clean:
	rm -rf build build-asan build-tsan build-fuzz
