# The two commands of the README: `make run` and `make test`. Both install
# whatever system packages are missing first.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: setup configure build test run soak bench clean package package-server

setup:
	@bash tools/setup.sh

$(BUILD)/build.ninja:
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

configure: setup $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
	  ctest --output-on-failure -j $$(nproc)

# Only the game and what it needs; the build log is shown when it fails.
run: configure
	@echo "Building Rindel (log: $(BUILD)/run-build.log)"
	@cmake --build $(BUILD) --target rindel >$(BUILD)/run-build.log 2>&1 || { cat $(BUILD)/run-build.log; exit 1; }
	@echo "Starting Rindel"
	@cd media && $(abspath $(BUILD))/app/rindel

# The Debian package of the game: $(BUILD)/rindel_<version>_<arch>.deb.
package: configure
	@echo "Building the package (log: $(BUILD)/package.log)"
	@{ cmake --build $(BUILD) --target rindel rindel-icon rindel-docs && cd $(BUILD) && cpack -G DEB; } >$(BUILD)/package.log 2>&1 \
	  || { cat $(BUILD)/package.log; exit 1; }
	@ls $(BUILD)/rindel_*.deb

# The match server's own package: $(BUILD)/rindel-server_<version>_<arch>.deb.
package-server: configure
	@cmake --build $(BUILD) --target rindel-server >$(BUILD)/package-server.log 2>&1 || { cat $(BUILD)/package-server.log; exit 1; }
	@packaging/server/build_deb.sh $(BUILD)/server/rindel-server . $(BUILD) $$(sed -n 's/^project(Rindel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The long random-play run of the engine, on demand (RINDEL_SOAK_HOURS).
soak: build
	@RINDEL_SOAK_HOURS=$${RINDEL_SOAK_HOURS:-200} $(BUILD)/tests/core_tests --gtest_filter='Soak*'

clean:
	rm -rf $(BUILD)

# The whole suite (but the `realtime` tests) and a short soak built with
# AddressSanitizer and UndefinedBehaviorSanitizer (and the standard library's
# own checks), in a build folder of its own. Any report fails the run.
SAN_BUILD ?= build-sanitize
SAN_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS
# (No strict_string_checks: the X keyboard library hands strndup buffers
# bounded by a length and not ended by a NUL, which strndup allows.)
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitize/lsan.supp:print_suppressions=0 \
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

.PHONY: test-sanitize test-engine-only test-clang fuzz fuzz-build fuzz-short bench

# CI's further builds: the engine, the simulator and their tests on their
# own; and everything with Clang, warnings as errors. `make test` has already
# run the tests labelled `realtime` (network processes, relays, the Xvfb
# session, signals) and `browser` (the page in headless Chromium, which
# builds the WebAssembly), so these and test-sanitize leave them out.
ENGINE_BUILD ?= build-engine
CLANG_BUILD ?= build-clang
test-engine-only: setup
	@cmake -S . -B $(ENGINE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRINDEL_ENGINE_ONLY=ON -DRINDEL_WERROR=ON >/dev/null
	@cmake --build $(ENGINE_BUILD)
	@cd $(ENGINE_BUILD) && ctest --output-on-failure -j $$(nproc) -LE "realtime|browser"
test-clang: setup
	@cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DRINDEL_WERROR=ON >/dev/null
	@cmake --build $(CLANG_BUILD)
	@cd $(CLANG_BUILD) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $$(nproc) -LE "realtime|browser"

test-sanitize: setup
	@cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
	@cmake --build $(SAN_BUILD)
	@cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $$(nproc) -LE "realtime|browser"
	@$(SAN_ENV) RINDEL_SOAK_HOURS=$${RINDEL_SOAK_HOURS:-6} $(SAN_BUILD)/tests/core_tests --gtest_filter='Soak*'

# Fuzzing with libFuzzer: every fuzz/fuzz_<what>.cpp against its seeds in
# fuzz/corpus/<what>. `make fuzz` runs each for FUZZ_SECONDS (default an
# hour); `make fuzz-short` is CI's short run. New inputs found go to
# $(FUZZ_BUILD)/corpus, crashes to $(FUZZ_BUILD)/crashes.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 3600
FUZZ_SAN := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS
FUZZ_TARGETS := $(patsubst fuzz/fuzz_%.cpp,%,$(wildcard fuzz/fuzz_*.cpp))

fuzz-build: setup
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DRINDEL_ENGINE_ONLY=ON -DRINDEL_FUZZ=ON -DCMAKE_CXX_FLAGS="$(FUZZ_SAN)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzzers

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/crashes/$$t; \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
	    $(FUZZ_BUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t/ \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

fuzz-short:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$${FUZZ_SECONDS:-25}

# Speed and memory figures, never part of `make test`: the engine, the
# simulator's throughput and the desktop program under Xvfb (beside KBlocks
# when it is installed), as one table. BENCH_RUNS sets the runs per figure.
bench: build
	@$(BUILD)/bench/engine_bench --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null > $(BUILD)/bench/engine.csv
	@tools/bench/engine_table.sh $(BUILD)/bench/engine.csv > $(BUILD)/bench/engine.txt
	@$(BUILD)/bench/opponent_bench
	@$(BUILD)/bench/server_load $(BUILD)/server/rindel-server
	@tools/bench/desktop_bench.sh $(BUILD)/app/rindel media $(BUILD)/bench/engine.txt

# The game in a web browser: the engine built with em++ (in $(WEB_BUILD)),
# the page built with Vite, together in $(BUILD)/web/, a folder of static
# files any web server can serve. `make run-web` serves it on 127.0.0.1.
WEB_BUILD ?= build-web
WEB_OUT ?= $(BUILD)/web
WEB_PORT ?= 8023
.PHONY: web run-web

web: configure
	@cmake --build $(BUILD) --target rindel-web-sound >/dev/null
	@mkdir -p $(WEB_BUILD)/sound
	@test -f $(WEB_BUILD)/sound/Velmo.opus || { ASAN_OPTIONS=detect_leaks=0 $(BUILD)/sound/web-sound/rindel-web-sound media/Velmo.mid $(WEB_BUILD)/sound/Velmo.wav \
	  && opusenc --quiet --bitrate 48 $(WEB_BUILD)/sound/Velmo.wav $(WEB_BUILD)/sound/Velmo.opus && rm $(WEB_BUILD)/sound/Velmo.wav; }
	@for v in TOVA1 TOVA2 TOVA3 LIRRA1 LIRRA2 LIRRA3; do \
	  test $(WEB_BUILD)/sound/$$v.opus -nt media/$$v.wav || opusenc --quiet --bitrate 32 media/$$v.wav $(WEB_BUILD)/sound/$$v.opus || exit 1; done
	@test -f $(WEB_BUILD)/build.ninja || emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) --target rindel_engine -j 4
	@cd web && test -d node_modules/vite || npm ci --no-audit --no-fund >/dev/null
	@cd web && npx vite build --logLevel error --outDir $(abspath $(WEB_OUT)) --emptyOutDir
	@cp $(WEB_BUILD)/web/engine/rindel_engine.js $(WEB_BUILD)/web/engine/rindel_engine.wasm $(WEB_OUT)/
	@cp -r $(WEB_BUILD)/sound $(WEB_OUT)/
	@echo "The page is in $(WEB_OUT)/"

run-web: web
	@echo "Rindel in the browser: http://127.0.0.1:$(WEB_PORT)/"
	@cd web && npx vite preview --outDir $(abspath $(WEB_OUT)) --host 127.0.0.1 --port $(WEB_PORT) --strictPort

# The page's figures in headless Chromium on loopback (printed, not tested).
.PHONY: web-figures
web-figures: web
	@node web/tests/figures.mjs
