# Thin wrapper over CMake.
#   make                 release build (with debug info) in build/
#   make test            build and run all tests
#   make test-sanitize   the same with address and undefined-behaviour sanitizers, in build-sanitize/
#   make bench-check     the bench signature of the release and the sanitizer build must agree
#   make test-tsan       the front-end tests with the thread sanitizer, in build-tsan/
#   make win32           the 32-bit Windows module build-win32/vigil.dll (cross build with MinGW-w64)
#   make test-win32      build it and check its export table, imports and calling convention
#   make win64           64-bit Windows: build-win64/vigil.dll, vigil-tool.exe and the unit tests
#   make test-win64      build them and run the checks and the unit tests under wine64
#   make bench-check-win64   vigil.exe bench under wine64 must give the Linux bench signature
JOBS ?= $(shell nproc)

.PHONY: all build test sanitize test-sanitize bench-check tsan test-tsan win32 test-win32 win64 test-win64 bench-check-win64 clean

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

win32:
	cmake -S . -B build-win32 --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DVIGIL_UNIT_TESTS=OFF
	cmake --build build-win32 -j $(JOBS) --target vigil

test-win32: win32
	cd build-win32 && ctest --output-on-failure

win64:
	cmake -S . -B build-win64 --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DVIGIL_GTEST_SOURCE=/usr/src/googletest
	cmake --build build-win64 -j $(JOBS)

test-win64: win64
	cd build-win64 && ctest --output-on-failure -j $(JOBS)

# The full bench (its default depth) of the Linux front end and of the 64-bit
# Windows one, vigil.exe under wine64, must search exactly the same tree.
# Windows programs end their lines with "\r\n".
WINE_RUN = tests/windows/wine-run $(CURDIR)/build-win64/wine-prefix
# CI compares at a smaller depth than the full bench to keep its time down;
# WIN_BENCH_DEPTH=12 compares the full signature.
WIN_BENCH_DEPTH ?= 10
bench-check-win64: build win64
	@linux=$$(build/vigil bench $(WIN_BENCH_DEPTH) | grep '^Nodes searched:'); \
	windows=$$($(WINE_RUN) build-win64/vigil.exe bench $(WIN_BENCH_DEPTH) | tr -d '\r' | grep '^Nodes searched:'); \
	echo "linux:   $$linux"; echo "windows: $$windows"; \
	if [ -z "$$linux" ] || [ "$$linux" != "$$windows" ]; then echo "bench signatures differ"; exit 1; fi

clean:
	rm -rf build build-sanitize build-tsan build-win32 build-win64
