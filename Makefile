# Two commands for a newcomer: `make run` (set up, build, play) and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
PIXEL_BUILD ?= build-pixels
TSAN_BUILD ?= build-tsan
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
# emcc finds its JavaScript packages (acorn) there whichever node runs it.
export NODE_PATH := /usr/share/nodejs
JOBS ?= $(shell nproc)
# CI sets ZAV_WERROR=ON: warnings in project code are errors there.
ZAV_WERROR ?= OFF

.PHONY: all setup build run test test-asan asan test-pixels test-tsan bench clean setup-web web web-serve edit test-web hooks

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
	@if [ -f $(WEB_BUILD)/zav.wasm ]; then $(MAKE) --no-print-directory test-web; fi

# The browser build: the engine as WebAssembly beside the page, ZAV.DAT from the native zavtool.
setup-web:
	@scripts/setup web

web: setup-web $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target zav zavtool zavdat
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DZAV_WERROR=$(ZAV_WERROR) -DZAV_ZAVTOOL=$(abspath $(BUILD))/zavtool >/dev/null
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	@echo "ZAV in a browser: http://127.0.0.1:$(WEB_PORT)/zav.html (Ctrl+C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

# The zone editor in a browser, beside the game's page.
edit: web
	@echo "ZAV zone editor: http://127.0.0.1:$(WEB_PORT)/editor.html (Ctrl+C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

# The page in headless Chromium against the native build's own runs.
test-web: web
	cd tests/web && ZAV_WEB_BUILD=$(abspath $(WEB_BUILD)) ZAV_NATIVE_BUILD=$(abspath $(BUILD)) \
	  ZAV_SOURCE_DIR=$(CURDIR) node --test --test-concurrency=1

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

# ThreadSanitizer over the fill threads: the engine alone, then short walks drawn on
# several threads (any report ends the run with status 66).
$(TSAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAV_TSAN=ON -DZAV_BENCH=OFF -DZAV_TESTS=OFF -DZAV_WERROR=$(ZAV_WERROR)

test-tsan: setup $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target zav zavdat
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ./zav DOOR3 -data . -headless -frames 300 \
	  -script $(CURDIR)/content/demos/door3.txt -threads 4 >/dev/null
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ./zav ZAV -data . -headless -frames 300 \
	  -script $(CURDIR)/content/demos/tour.txt -threads 3 >/dev/null
	@echo "test-tsan: the fill threads ran clean"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PIXEL_BUILD) $(TSAN_BUILD) $(WEB_BUILD)

# Checks each commit message: a subject of at most 72 characters and a body that says why.
hooks:
	git config core.hooksPath scripts/hooks
