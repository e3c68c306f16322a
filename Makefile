# Thin wrapper over CMake.
#   make                 release build (with debug info) in build/
#   make test            build and run all tests
#   make test-sanitize   the same with address and undefined-behaviour sanitizers, in build-sanitize/
#   make bench-check     the bench signature of the release and the sanitizer build must agree
#   make test-tsan       the front-end tests with the thread sanitizer, in build-tsan/
JOBS ?= $(shell nproc)

.PHONY: all build test sanitize test-sanitize bench-check tsan test-tsan clean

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

# The node count of the bench is the engine's behaviour signature: the
# release build (optimised) and the sanitizer build (debug checks on) must
# search exactly the same tree.
BENCH_CHECK_DEPTH ?= 6
bench-check: build sanitize
	@release=$$(build/vigil-tool bench $(BENCH_CHECK_DEPTH) | grep '^Nodes searched:'); \
	sanitized=$$(build-sanitize/vigil-tool bench $(BENCH_CHECK_DEPTH) | grep '^Nodes searched:'); \
	echo "release:   $$release"; echo "sanitizer: $$sanitized"; \
	if [ -z "$$release" ] || [ "$$release" != "$$sanitized" ]; then echo "bench signatures differ"; exit 1; fi

# The front end, the module and the front-end tests, built with the thread
# sanitizer; the scripted sessions run the sanitized build/vigil.
tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIGIL_TSAN=ON
	cmake --build build-tsan -j $(JOBS) --target vigil vigil_frontend vigil-tool uci_tests

test-tsan: tsan
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -L uci_tests

clean:
	rm -rf build build-sanitize build-tsan
