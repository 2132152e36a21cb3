# The two commands of the README: `make run [LEVEL=path]` and `make test`.
PRESET ?= dev
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)
DEMO   := $(BUILD)/demo

.PHONY: run test bench build programs configure deps asan fuzz clean web web-serve

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

# Everything: the programs, the tests and the benchmarks.
build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Only what the programs need to run: the two executables and the data made beside them.
programs: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target programs

# Opens the viewer on LEVEL, or on the demo game (made once into the build folder).
run: programs
	@if [ -n "$(LEVEL)" ]; then \
	  exec $(BUILD)/bin/vantor-viewer "$(abspath $(LEVEL))"; \
	else \
	  [ -f $(DEMO)/A1.MNI ] || $(BUILD)/bin/vantor-tool make-demo $(DEMO); \
	  exec $(BUILD)/bin/vantor-viewer "$(abspath $(DEMO))/A1.MNI"; \
	fi

test: build
	@ctest --preset $(PRESET)

# Every benchmark program, then the figures of the whole run with their goals and references.
# The window renderer's benchmark runs on a display of its own when Xvfb is there.
BENCH_FLAGS ?= --benchmark_min_time=0.2
bench: build
	@figures=$$(mktemp); trap 'rm -f "$$figures"' EXIT; export VANTOR_BENCH_FIGURES="$$figures"; \
	for b in $(BUILD)/bin/bench_*; do \
	  [ -x "$$b" ] || continue; \
	  echo "== $${b##*/}"; \
	  if [ "$${b##*/}" = bench_window ] && command -v xvfb-run >/dev/null; then \
	    xvfb-run -a -s "-screen 0 1920x1080x24" "$$b" $(BENCH_FLAGS) || exit 1; \
	  else \
	    "$$b" $(BENCH_FLAGS) || exit 1; \
	  fi; \
	done; \
	echo; echo "== figures of this run (value, goal, reference) =="; cat "$$figures"

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# The viewer as a web page in build/web (index.html, vantor.js, vantor.wasm), built by
# emscripten from the same libraries (scripts/build-web).
WEB      := build/web
WEB_PORT ?= 8025
web: deps
	@JOBS=$(JOBS) scripts/build-web $(abspath $(WEB))

# Serves build/web on this machine only, at the address it prints.
web-serve: web
	@echo "The viewer: http://127.0.0.1:$(WEB_PORT)/"
	@exec python3 -m http.server --bind 127.0.0.1 --directory $(WEB) $(WEB_PORT)

clean:
	rm -rf build
