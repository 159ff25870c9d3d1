# Thin front over the CMake presets. `make test` is what CI runs.
PRESET ?= asan
JOBS ?= $(shell nproc)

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
	cmake --build --preset dev -j $(JOBS)
	@echo "The player is not built yet: it arrives with the engine's start-up and the game."

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
