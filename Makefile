# Thin front over the CMake presets. `make test` is what CI runs.
PRESET ?= asan
JOBS ?= $(shell nproc)
# Headless runs take 600 frames unless FRAMES says otherwise; a windowed run lasts until its window
# is closed, or FRAMES frames when FRAMES is given.
FRAMES_OPTION = $(if $(filter command line environment environment override,$(origin FRAMES)),--frames $(FRAMES))
# The sprite-batch game opens in the screen mode its options store (1280 x 720 until one is chosen);
# the scene generation is given that size.
SIZE_OPTION = $(if $(findstring --scene,$(PLAY_ARGS)),--size 1280x720)

.PHONY: test play build deps format clean

deps:
	tools/install-deps

test: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)
	ctest --preset $(PRESET) -j $(JOBS)

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

play: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS) --target vorla-build-data vorla-player
	build/dev/tools/databuilder/vorla-build-data --quiet --game build/dev/play/Data
	build/dev/Classes/vorla-player $(FRAMES_OPTION) $(PLAY_ARGS) $(SIZE_OPTION) --capture-first-frame build/dev/play/first-frame.png build/dev/play

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
