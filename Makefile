# Front door for developers and CI. `make demo` and `make test` install what is
# missing, configure and build first; `make build` only configures and builds.

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_ARGS ?=

# `make test-tsan`: the threaded code under ThreadSanitizer, in its own build
# folder. The programs are built when they exist; the tests are chosen by
# name: threads, locks, thread variables, the processor monitor, texture
# preloading and everything of sound.
TSAN_DIR      ?= build-tsan
TSAN_PROGRAMS ?= core_tests image_tests sound_tests
TSAN_TESTS    ?= Thread|Lock|Mutex|TLSManager|CpuMonitor|Preload|Sound|Mixer|Audio|Stream

.PHONY: build deps configure test test-tsan demo demo-soak guide-screenshots format clean

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

deps:
	@./scripts/install-deps.sh

configure:
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); \
	fi

test: deps
	@$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS) $(CTEST_ARGS)

test-tsan: deps
	@if [ ! -f $(TSAN_DIR)/build.ninja ]; then \
		cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
			-DVELK_SANITIZE=thread -DVELK_BUILD_BENCHMARKS=OFF; \
	fi
	@targets=""; for program in $(TSAN_PROGRAMS); do \
		if ninja -C $(TSAN_DIR) -t query $$program >/dev/null 2>&1; then \
			targets="$$targets $$program"; fi; \
	done; cmake --build $(TSAN_DIR) --parallel $(JOBS) --target $$targets
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 $(TSAN_OPTIONS)" \
		ctest --test-dir $(TSAN_DIR) --output-on-failure --parallel $(JOBS) \
		-R '$(TSAN_TESTS)' -E '_NOT_BUILT' $(CTEST_ARGS)

demo: deps
	@$(MAKE) --no-print-directory build
	./scripts/run-demo.sh $(BUILD_DIR)/bin/VelkBox $(BUILD_DIR)/demo

# `make demo-soak`: the demo plays itself (its attract mode) for ten minutes
# under Xvfb while its memory is sampled; it fails when the memory keeps
# growing after the first minutes or the game writes a warning.
SOAK_SECONDS ?= 600
demo-soak: deps
	@$(MAKE) --no-print-directory build
	SDL_AUDIODRIVER=dummy VELKBOX_NO_DIALOGS=1 xvfb-run -a -s "-screen 0 1024x768x24" \
		python3 tests/demo/play_demo.py --long-run $(SOAK_SECONDS) \
		$(BUILD_DIR)/bin/VelkBox $(BUILD_DIR)/demo $(BUILD_DIR)/demo-soak

# The pictures of docs/guide.md: the guide's step tests play every step
# under Xvfb and keep its last frame; this copies those frames into
# docs/guide/shots/.
guide-screenshots: deps
	@$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -R '^guide\.step'
	@mkdir -p docs/guide/shots
	@for shot in $(BUILD_DIR)/tests/guide/work/step*/shot.png; do \
		step=$$(basename $$(dirname $$shot)); \
		cp $$shot docs/guide/shots/$$step.png && echo "docs/guide/shots/$$step.png"; \
	done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD_DIR)
