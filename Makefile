# Thin wrapper over CMake. `make run` and `make test` install what is missing
# from Debian's packages first, so they work on a fresh Debian 12 machine.

.PHONY: all deps build run test bench clean
.DEFAULT_GOAL := all

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev

run: build
	@build/dev/app/routemill

test: build
	@ctest --preset dev -j2

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release
	@build/release/bench/routemill_bench

clean:
	rm -rf build
