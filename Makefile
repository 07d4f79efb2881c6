# Thin wrapper over CMake. `make run` and `make test` install what is missing
# from Debian's packages first, so they work on a fresh Debian 12 machine.

.PHONY: all deps build run samples test crash-sweep install package windows test-windows bench check-sanitize fuzz-build fuzz fuzz-ci clean
.DEFAULT_GOAL := all

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev

# Builds the dialog and what it needs, not the test suite.
run: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev --target routemill
	@build/dev/app/routemill

# Converts every plan in samples/ with routemill-convert into build/dev/samples-out.
samples: build
	@scripts/run-samples build/dev

# Every test but the output sweep (make crash-sweep).
test: build
	@ctest --preset dev -j2 -LE sweep

# Fails and kills routemill-convert at each of its system calls in turn and
# checks that its output path keeps the earlier file or holds the new one
# (the tests labelled sweep, tests/savefile/posix/OutputSweepTest.cpp); as root, also a
# file-system shutdown right after converting. LARGE=N sweeps a generated
# plan of N waypoints instead of the sample (ROUTEMILL_SWEEP_LARGE).
crash-sweep: export ROUTEMILL_SWEEP_LARGE := $(or $(LARGE),$(ROUTEMILL_SWEEP_LARGE))
crash-sweep: build
	@ctest --preset dev -L sweep --verbose

# Installs the programs, the desktop entry, icons, MIME types, AppStream
# metadata, manual pages and documentation under PREFIX (DESTDIR is honoured).
PREFIX ?= /usr/local
install: build
	@cmake --install build/dev --prefix "$(PREFIX)"

# The Debian package build/pkg/routemill_VERSION_ARCH.deb, compiled with
# Debian's hardening flags (all of them), its dependencies computed by
# dpkg-shlibdeps.
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
package:
	@scripts/install-deps --package
	@cmake --preset package \
		-DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build --preset package
	@cd build/pkg && cpack -G DEB
	@ls build/pkg/*.deb

# The Windows x64 build with mingw-w64 (build/windows): routemill-convert.exe
# and the installer build/windows/Routemill-VERSION-win64.exe (NSIS).
windows:
	@scripts/install-deps --windows
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows
	@cd build/windows && cpack -G NSIS >/dev/null
	@ls build/windows/Routemill-*-win64.exe

# The Windows tests under wine, in a throw-away prefix and HOME: the core
# tests, the Windows output module, routemill-convert.exe against the Linux
# build byte for byte, and the installer.
test-windows: windows
	@scripts/install-deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev --target routemill-convert routemill_drag_source
	@scripts/wine-session ctest --preset windows -j2

# Google Benchmark for the readers, the writer and a million-waypoint
# conversion (with its peak memory), and for placing a plan from X-Plane-sized
# navigation data (first use and with the index cached, and its memory), then routemill-convert against a durable
# copy of its output, side by side with hyperfine, for one plan and for
# batches of 4,000 and 8,000 plans; then the dialog's start-up against a bare
# Qt dialog, on an X display of its own.
bench: deps
	@scripts/install-deps --bench
	@cmake --preset release >/dev/null
	@cmake --build --preset release
	@build/release/bench/routemill_bench
	@scripts/bench-vs-copy build/release/routemill-convert
	@build/release/bench/routemill_fsx_floor build/release/routemill-convert
	@scripts/bench-startup build/release

# The test suite under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer (build/sanitize), the dialog tests too on the offscreen platform.
check-sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize
	@ctest --preset sanitize -j2 -LE sweep

# libFuzzer targets (clang, build/fuzz), each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 180
fuzz-build: deps
	@scripts/install-deps --fuzz
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DROUTEMILL_BUILD_FUZZ=ON -DROUTEMILL_BUILD_GUI=OFF -DROUTEMILL_BUILD_TESTS=OFF >/dev/null
	@cmake --build build/fuzz

fuzz: fuzz-build
	@scripts/run-fuzz $(FUZZ_SECONDS)

fuzz-ci:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=30

clean:
	rm -rf build
