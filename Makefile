# The two commands of the README: `make run` and `make test`. Both install
# whatever system packages are missing first.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: setup configure build test run soak bench clean package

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
	@{ cmake --build $(BUILD) --target rindel rindel-icon && cd $(BUILD) && cpack -G DEB; } >$(BUILD)/package.log 2>&1 \
	  || { cat $(BUILD)/package.log; exit 1; }
	@ls $(BUILD)/rindel_*.deb

# The long random-play run of the engine, on demand (RINDEL_SOAK_HOURS).
soak: build
	@RINDEL_SOAK_HOURS=$${RINDEL_SOAK_HOURS:-200} $(BUILD)/tests/core_tests --gtest_filter='Soak*'

# Speed figures: the engine, and the computer player's thinking per decision.
bench: build
	@$(BUILD)/bench/engine_bench && $(BUILD)/bench/opponent_bench

clean:
	rm -rf $(BUILD)
