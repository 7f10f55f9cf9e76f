# Two commands for a newcomer: `make run` (set up, build, play) and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
PIXEL_BUILD ?= build-pixels
JOBS ?= $(shell nproc)
# CI sets ZAV_WERROR=ON: warnings in project code are errors there.
ZAV_WERROR ?= OFF

.PHONY: all setup build run test test-asan asan test-pixels bench clean

all: build

setup:
	@scripts/setup

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DZAV_WERROR=$(ZAV_WERROR)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD) && ./zav $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAV_SANITIZE=ON -DZAV_BENCH=OFF -DZAV_WERROR=$(ZAV_WERROR)

asan: setup $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# A test build fills every view with an unused colour before drawing it: the whole demo
# tour then shows that every pixel of every frame is drawn.
$(PIXEL_BUILD)/CMakeCache.txt:
	cmake -S . -B $(PIXEL_BUILD) -DCMAKE_BUILD_TYPE=Release -DZAV_TEST_BUILD=ON -DZAV_BENCH=OFF -DZAV_WERROR=$(ZAV_WERROR)

test-pixels: setup $(PIXEL_BUILD)/CMakeCache.txt
	cmake --build $(PIXEL_BUILD) -j $(JOBS) --target test_render zavdat
	cd $(PIXEL_BUILD) && ./test_render --gtest_filter='Tour.*'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PIXEL_BUILD)
