# Thin wrapper over CMake.
#   make                 release build (with debug info) in build/
#   make test            build and run all tests
#   make test-sanitize   the same with address and undefined-behaviour sanitizers, in build-sanitize/
JOBS ?= $(shell nproc)

.PHONY: all build test sanitize test-sanitize clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

test: build
	cd build && ctest --output-on-failure -j $(JOBS)

sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVIGIL_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)

test-sanitize: sanitize
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-sanitize
