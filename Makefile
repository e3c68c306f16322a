# Thin wrapper over CMake.
#   make                 release build (with debug info) in build/
#   make test            build and run all tests
#   make test-sanitize   the same with address and undefined-behaviour sanitizers, in build-sanitize/
#   make bench-check     the bench signature of the release and the sanitizer build must agree
#   make test-tsan       the front-end tests, the two-engine test and the threaded search tests with the thread sanitizer, in build-tsan/
#   make win32           32-bit Windows: build-win32/vigil.exe, vigil.dll, vigil-tool.exe and the unit tests
#   make test-win32      build them, check the module's export table, imports and calling convention, run the
#                        unit tests, the bench signature and a UCI session under 32-bit wine
#   make win64           64-bit Windows: build-win64/vigil.dll, vigil-tool.exe and the unit tests
#   make test-win64      build them and run the checks and the unit tests under wine64
#   make bench-check-win64   vigil.exe bench under wine64 must give the Linux bench signature
#   make dist            the Windows downloads build-dist/vigil-VERSION-win32.zip and -win64.zip
#   make test-dist       build them twice (same bytes), unpack each into an empty folder and play UCI there under wine
#   make test-x86        32-bit x86 Linux vigil-tool and unit tests in build-x86/, run under qemu-i386,
#                        and its bench signature against the 64-bit build's
#   make fuzz            the libFuzzer targets (clang), in build-fuzz/
#   make fuzz-run        run every fuzz target for SECONDS seconds (default 60) on its corpus
#   make soak GAMES=N    N games of the sanitizer build against a Debian engine; fails on any fault
#   make soak-tsan GAMES=N   the same with the thread-sanitizer build
#   make test-soak-proxy the soak's ponder proxy against a scripted engine
#   make test-clock-tools  the clock report and the repeating-control proxy of tools/clock/
#   make test-sprt       the sequential test of tools/sprt/ on known cases
#   make test-speed-tools  the time-to-depth tool of tools/speed/ against a scripted engine
#   make test-memcheck   build/vigil bench under valgrind's memcheck: no error, no leak
#   make install         vigil and its module into PREFIX (/usr/local; DESTDIR honoured), built in build-install/
#   make uninstall       remove what the last make install put there (give it the same DESTDIR)
#   make deb             the Debian package build-deb/vigil_VERSION_ARCH.deb (needs dpkg-dev)
#   make test-install    install the package and make install's files as a user would, and play UCI sessions (root)
#   make web             the engine in WebAssembly (build-wasm/) and the page (build-web/); needs emscripten, node-acorn, npm
#   make web-serve       serve build-web/ on http://localhost:$(WEB_PORT)/ (WEB_PORT, default 8080)
#   make test-web        the wasm bench signature, the web API's tests, the npm package and the page in headless Chromium
JOBS ?= $(shell nproc)

.PHONY: all build test sanitize test-sanitize bench-check tsan test-tsan win32 test-win32 win64 test-win64 bench-check-win64 fuzz fuzz-run clean
.PHONY: dist test-dist
.PHONY: soak soak-tsan test-memcheck test-soak-proxy
.PHONY: x86 test-x86
.PHONY: install uninstall deb test-install
.PHONY: web web-serve test-web

all: build

# Says how many jobs it runs, and how to run fewer on a shared machine.
JOBS_NOTE = @echo "make: $(JOBS) parallel jobs (JOBS=N to change, for example make JOBS=2)"

build:
	$(JOBS_NOTE)
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

# After the run, why each skipped test was skipped (ctest only counts them).
test: build
	@cd build && status=0; ctest --output-on-failure -j $(JOBS) || status=$$?; \
	  ../tests/skip-reasons.sh Testing/Temporary/LastTest.log; exit $$status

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
# sanitizer; the scripted sessions run the sanitized build/vigil. Of the
# search tests, those in which several threads share the table run too.
TSAN_SEARCH_TESTS = SharedTable|HelperThreads
tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIGIL_TSAN=ON
	cmake --build build-tsan -j $(JOBS) --target vigil vigil_frontend vigil-tool uci_tests host_tests search_tests

test-tsan: tsan
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -L uci_tests
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -R '^TwoEngines\.'
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -L search_tests -R '$(TSAN_SEARCH_TESTS)'

# The version of a configured build folder, from project(Vigil VERSION ...).
build_version = $(shell sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(1)/CMakeCache.txt)

# 32-bit Windows, the module's own platform: every program and the unit
# tests, run here under Debian's 32-bit wine (wine32:i386) in a 32-bit wine
# prefix of its own, build-win32/wine-prefix. The bench of vigil-tool.exe
# (the core linked in) and of vigil.exe (through vigil.dll) at
# WIN32_BENCH_DEPTH must give the Linux build's signature; then a scripted
# UCI session with vigil.exe.
WINE32_RUN = tests/windows/wine-run --win32 $(CURDIR)/build-win32/wine-prefix
WIN32_BENCH_DEPTH ?= 9
win32:
	cmake -S . -B build-win32 --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DVIGIL_UNIT_TESTS=ON -DVIGIL_GTEST_SOURCE=/usr/src/googletest
	cmake --build build-win32 -j $(JOBS)

test-win32: build win32
	cd build-win32 && ctest --output-on-failure -j $(JOBS)
	@linux=$$(build/vigil-tool bench $(WIN32_BENCH_DEPTH) | grep '^Nodes searched:'); \
	tool=$$($(WINE32_RUN) build-win32/vigil-tool.exe bench $(WIN32_BENCH_DEPTH) | tr -d '\r' | grep '^Nodes searched:'); \
	frontend=$$($(WINE32_RUN) build-win32/vigil.exe bench $(WIN32_BENCH_DEPTH) | tr -d '\r' | grep '^Nodes searched:'); \
	echo "linux:            $$linux"; echo "win32 vigil-tool: $$tool"; echo "win32 vigil:      $$frontend"; \
	if [ -z "$$linux" ] || [ "$$linux" != "$$tool" ] || [ "$$linux" != "$$frontend" ]; then echo "bench signatures differ"; exit 1; fi
	tests/windows/uci-session.sh $(call build_version,build-win32) $(WINE32_RUN) build-win32/vigil.exe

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

# The Windows downloads: each architecture built on its own, without tests,
# in build-dist/win32 and build-dist/win64, and packed into build-dist/ by
# packaging/make-dist.sh. test-dist packs the same files from the test builds,
# build-win32 and build-win64, and checks the zips are the same bytes, then
# unpacks each into an empty folder and plays a UCI session from there
# (tests/windows/test-dist.sh), reusing the test builds' wine prefixes.
DIST_DIR = $(CURDIR)/build-dist
dist:
	cmake -S . -B build-dist/win32 --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DVIGIL_UNIT_TESTS=OFF -DVIGIL_DIST_DIR=$(DIST_DIR)
	cmake --build build-dist/win32 -j $(JOBS) --target dist
	cmake -S . -B build-dist/win64 --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DVIGIL_UNIT_TESTS=OFF -DVIGIL_DIST_DIR=$(DIST_DIR)
	cmake --build build-dist/win64 -j $(JOBS) --target dist

test-dist: dist win32 win64
	cmake --build build-win32 --target dist
	cmake --build build-win64 --target dist
	tests/windows/test-dist.sh $(call build_version,build-dist/win32) win32 build-dist build-win32 $(CURDIR)/build-win32/wine-prefix
	tests/windows/test-dist.sh $(call build_version,build-dist/win64) win64 build-dist build-win64 $(CURDIR)/build-win64/wine-prefix

# 32-bit x86 Linux, statically linked (g++-multilib), run on this 64-bit
# machine under user-mode emulation (qemu-i386 from qemu-user): the engine on
# a 4-byte word, as in the 32-bit Windows module, run and not only compiled.
# The module tests load the 32-bit module (its C++ runtime comes with
# g++-multilib). Left out: the tool tests (tools_tests), which start
# vigil-tool as a child process: the emulator runs one program, and the
# kernel here cannot start a 32-bit one. The tool is run instead for the
# bench, whose signature at X86_BENCH_DEPTH must be the 64-bit build's.
X86_TESTS = board_tests game_tests eval_tests search_tests host_tests
X86_BENCH_DEPTH ?= 9
x86:
	cmake -S . -B build-x86 --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-static.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DVIGIL_GTEST_SOURCE=/usr/src/googletest
	cmake --build build-x86 -j $(JOBS) --target vigil-tool $(X86_TESTS)

test-x86: build x86
	cd build-x86 && ctest --output-on-failure -j $(JOBS) -R '^($(shell echo $(X86_TESTS) | tr ' ' '|'))$$'
	@native=$$(build/vigil-tool bench $(X86_BENCH_DEPTH) | grep '^Nodes searched:'); \
	x86=$$(qemu-i386 build-x86/vigil-tool bench $(X86_BENCH_DEPTH) | grep '^Nodes searched:'); \
	echo "x86-64: $$native"; echo "x86:    $$x86"; \
	if [ -z "$$native" ] || [ "$$native" != "$$x86" ]; then echo "bench signatures differ"; exit 1; fi

# Fuzzing. Each target's committed corpus (fuzz/corpus/TARGET) seeds its
# run; what the run finds new goes to build-fuzz/corpus/TARGET, and a crash
# reproducer to build-fuzz/crash-*. Every plain and sanitizer build replays
# the committed corpora as tests (fuzz_corpus_*).
FUZZ_TARGETS = position_text host_calls uci_lines endgame_probe
SECONDS ?= 60
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_COMPILER=clang++ -DVIGIL_FUZZ=ON -DVIGIL_UNIT_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz-,$(FUZZ_TARGETS))

fuzz-run: fuzz
	@status=0; for target in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$target; \
	  echo "== fuzz-$$target for $(SECONDS) s"; \
	  (cd build-fuzz && ./fuzz-$$target -max_total_time=$(SECONDS) -timeout=20 -rss_limit_mb=4096 \
	    -print_final_stats=1 corpus/$$target ../fuzz/corpus/$$target) 2>&1 | \
	    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::average_exec_per_sec|==[0-9]+==|SUMMARY|fuzz check failed)' || true; \
	  if ls build-fuzz/crash-* build-fuzz/timeout-* build-fuzz/oom-* >/dev/null 2>&1; then status=1; fi; \
	done; \
	if [ $$status -ne 0 ]; then echo "findings in build-fuzz/:"; ls build-fuzz/crash-* build-fuzz/timeout-* build-fuzz/oom-* 2>/dev/null; fi; \
	exit $$status

# Soak and memory checks. The soak plays GAMES games of the sanitizer
# build's front end (through tools/soak/ponder-proxy.mjs, pondering on in
# half of them, MultiPV cycling) against Stockfish with the match runner in
# MATCH_DIR, at SOAK_TC; games, logs and any sanitizer report go to
# SOAK_OUT, build-soak/ (build-soak-tsan/). Two soaks can run side by side
# with their own SOAK_OUT and --seed in SOAK_ARGS. It fails on any crash, hang, illegal move,
# time forfeit, protocol fault or sanitizer report of Vigil's.
GAMES ?= 20
SOAK_TC ?= 2+0.1
MATCH_DIR ?= $(CURDIR)/../shared/match
SOAK_ARGS ?=
SOAK_OUT ?= build-soak
SOAK = node tools/soak/soak.mjs --games $(GAMES) --tc $(SOAK_TC) --match $(MATCH_DIR) $(SOAK_ARGS)

soak: sanitize
	$(SOAK) --engine build-sanitize/vigil --sanitizer address --out $(SOAK_OUT)

soak-tsan: tsan
	$(SOAK) --engine build-tsan/vigil --sanitizer thread --out $(SOAK_OUT)-tsan

# The ponder proxy's own tests, against a scripted engine (Node only).
test-soak-proxy:
	node --test tools/soak/

# The clock report (a hand-worked PGN) and the repeating-control proxy (a
# scripted engine) of tools/clock/.
.PHONY: test-clock-tools
test-clock-tools:
	node --test tools/clock/

# The sequential test of a match (tools/sprt/): hand-worked cases, simulated
# matches of known strength, a PGN fixture.
.PHONY: test-sprt
test-sprt:
	node --test tools/sprt/

# The time-to-depth tool (tools/speed/): its reading of info lines, the
# comparison on made-up runs, and whole runs against a scripted engine.
.PHONY: test-speed-tools
test-speed-tools:
	node --test tools/speed/

# One bench of the release front end under memcheck: any invalid access, use
# of uninitialised memory or definite or indirect leak fails. Depth 9 takes
# about 30 s here (depth 10 about a minute).
MEMCHECK_DEPTH ?= 9
test-memcheck: build
	valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect \
	  --errors-for-leak-kinds=definite,indirect --error-exitcode=1 \
	  --suppressions=tests/memcheck/vigil.supp build/vigil bench $(MEMCHECK_DEPTH)

# Installation. make install builds in build-install/ with the prefix compiled
# in (the front end looks for its module relative to itself first, so a
# DESTDIR or moved installation works too); build-install/install_manifest.txt
# lists what it installed, which make uninstall removes (under the same DESTDIR).
PREFIX ?= /usr/local
DESTDIR ?=
install:
	cmake -S . -B build-install -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DVIGIL_UNIT_TESTS=OFF
	cmake --build build-install -j $(JOBS) --target vigil_frontend vigil
	DESTDIR="$(DESTDIR)" cmake --install build-install

uninstall:
	DESTDIR="$(DESTDIR)" cmake --build build-install --target uninstall

# The Debian package: prefix /usr, the front end in /usr/games, built with
# Debian's flags with all its hardening; packaging/make-deb.sh stages and packs it.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
DEB_CXXFLAGS = $(shell $(DEB_FLAGS) CXXFLAGS) $(shell $(DEB_FLAGS) CPPFLAGS)
DEB_LDFLAGS = $(shell $(DEB_FLAGS) LDFLAGS)
deb:
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DVIGIL_INSTALL_BINDIR=games \
	  -DVIGIL_UNIT_TESTS=OFF -DCMAKE_CXX_FLAGS="$(DEB_CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(DEB_LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(DEB_LDFLAGS)"
	cmake --build build-deb -j $(JOBS) --target deb

# As a user would: apt-get installs the package, vigil from the PATH plays
# UCI sessions in a folder outside the tree, apt-get removes it; then the
# same for make install into a DESTDIR and make uninstall. Needs root.
test-install: build deb
	tests/install/test-install.sh

# Vigil in the browser (web/). Debian's emscripten builds the module and
# vigil-tool to WebAssembly in build-wasm/; its optimizer needs Debian's
# node-acorn (NODE_PATH). Its library cache is filled on the first build
# (about a minute and a half) in build-emcache/, since Debian's own cache is
# read-only. The page is bundled with esbuild from web/'s locked npm
# packages into build-web/, which works from static files.
WEB_ENV = NODE_PATH=/usr/share/nodejs EM_CACHE=$(CURDIR)/build-emcache EM_FROZEN_CACHE=
WEB_PORT ?= 8080
WEB_ENGINE_FILES = vigil-engine.mjs vigil-engine.wasm vigil-engine.worker.js
web: web/node_modules/.package-lock.json
	@command -v emcmake >/dev/null && [ -d /usr/share/nodejs/acorn ] || \
	  { echo "make web needs Debian's emscripten and node-acorn: apt-get install emscripten node-acorn"; exit 1; }
	$(WEB_ENV) emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release -DVIGIL_UNIT_TESTS=OFF
	$(WEB_ENV) cmake --build build-wasm -j $(JOBS) --target vigil-engine vigil-tool
	mkdir -p web/dist && cp $(addprefix build-wasm/,$(WEB_ENGINE_FILES)) web/dist/
	node web/tools/build-page.mjs build-web

web/node_modules/.package-lock.json: web/package-lock.json
	cd web && npm ci --no-audit --no-fund

web-serve: web
	node web/tools/serve.mjs build-web $(WEB_PORT)

# The wasm bench's node count must be the native build's (WEB_BENCH_DEPTH,
# default the full bench); then the API's tests under Node's test runner,
# the npm package installed from its tarball into a scratch project, and
# the page driven in headless Chromium by Playwright.
WEB_BENCH_DEPTH ?= 12
test-web: build web
	@native=$$(build/vigil-tool bench $(WEB_BENCH_DEPTH) | grep '^Nodes searched:'); \
	wasm=$$(node web/tools/bench.mjs build-wasm $(WEB_BENCH_DEPTH) | grep '^Nodes searched:'); \
	echo "native: $$native"; echo "wasm:   $$wasm"; \
	if [ -z "$$native" ] || [ "$$native" != "$$wasm" ]; then echo "bench signatures differ"; exit 1; fi
	node --test web/test/*.test.mjs
	web/test/package/test-package.sh
	node web/test/browser/run.mjs build-web

clean:
	rm -rf build build-sanitize build-tsan build-win32 build-win64 build-dist build-x86 build-fuzz build-soak* build-install build-deb
	rm -rf build-wasm build-web build-emcache web/dist
