# Thin wrapper over CMake. `make run` and `make test` install what is missing
# from Debian's packages first, so they work on a fresh Debian 12 machine.

.PHONY: all deps build run test clean
.DEFAULT_GOAL := all

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev

run: build
	@scripts/run-samples build/dev

test: build
	@ctest --preset dev -j2

clean:
	rm -rf build
