# crowdhop: the two commands that matter are `make run` and `make test`.
# Both install what is missing (Debian packages, through scripts/deps) before they build.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
ARGS ?=

.PHONY: all deps build run test format-check test-release test-asan test-web test-report test-fuzz fuzz bench bench-web format clean web web-build serve report

all: build

deps:
	@bash scripts/deps

build/release/build.ninja:
	$(CMAKE) --preset release

build/asan/build.ninja:
	$(CMAKE) --preset asan

# Builds every target (no package installs).
build: build/release/build.ninja
	$(CMAKE) --build --preset release -j $(JOBS)

# Each command builds only what it needs: the game, the tests, or the benchmarks.
run: deps
	@$(MAKE) --no-print-directory build/release/build.ninja
	$(CMAKE) --build --preset release -j $(JOBS) --target crowdhop
	@bash scripts/run-game $(ARGS)

test: deps
	@$(MAKE) --no-print-directory format-check test-release test-asan test-fuzz test-web test-report

# The release tests build the benchmark program too, so a benchmark that no longer compiles fails.
test-release: build/release/build.ninja
	$(CMAKE) --build --preset release -j $(JOBS) --target crowdhop_tests crowdhop_bench
	ctest --preset release -j $(JOBS)

test-asan: build/asan/build.ninja
	$(CMAKE) --build --preset asan -j $(JOBS) --target crowdhop_tests
	ctest --preset asan -j $(JOBS)

# The WebAssembly page in build/web: the glyph atlas is baked natively from the DejaVu font and
# the app icons are drawn, then emscripten builds the page (emcc finds node's acorn through NODE_PATH).
NODE_PATH ?= /usr/share/nodejs
export NODE_PATH
WEB_ATLAS := build/web-cmake/glyphs.atlas

web: deps
	@$(MAKE) --no-print-directory web-build

web-build: build/release/build.ninja
	$(CMAKE) --build --preset release --target crowdhop_bake_glyph_atlas crowdhop_draw_app_icon -j $(JOBS)
	@mkdir -p build/web-cmake/icons
	./build/release/crowdhop_bake_glyph_atlas "$$(fc-match -f '%{file}' 'DejaVu Sans:bold')" assets/scene.toml $(WEB_ATLAS)
	./build/release/crowdhop_draw_app_icon 192 build/web-cmake/icons/icon-192.png
	./build/release/crowdhop_draw_app_icon 512 build/web-cmake/icons/icon-512.png
	./build/release/crowdhop_draw_app_icon 512 build/web-cmake/icons/icon-maskable-512.png maskable
	emcmake $(CMAKE) --preset web -DCROWDHOP_GLYPH_ATLAS=$(CURDIR)/$(WEB_ATLAS) >/dev/null
	$(CMAKE) --build --preset web -j $(JOBS)

# The browser test: the page in headless Chromium (Debian's) in a phone context, driven by
# playwright-core from tests/web's lockfile.
test-web: web-build build/release/build.ninja
	$(CMAKE) --build --preset release -j $(JOBS) --target crowdhop
	@test -d tests/web/node_modules/playwright-core || (cd tests/web && npm ci --no-audit --no-fund)
	cd tests/web && node --test web.test.mjs

# The web build's frame work and drawing beside the native build's (rounds taking turns, each
# goal with its median and met or not met), the page's loading on an emulated phone, its sizes.
bench-web: web-build build
	@test -d tests/web/node_modules/playwright-core || (cd tests/web && npm ci --no-audit --no-fund)
	node tests/web/bench.mjs

# Serves build/web to phones on the same network (prints the address to open).
serve: web
	@node tests/web/serve.mjs build/web

# The balance report of the shipped designer file (build/report/index.html): every level on every
# core; REPORT_ARGS="--against my-scene.toml" compares a copy (scripts/level-report --help).
REPORT_ARGS ?=
report: deps build/release/build.ninja
	$(CMAKE) --build --preset release -j $(JOBS) --target crowdhop_headless_program
	scripts/level-report $(REPORT_ARGS)

# The report of a tiny sweep, opened in headless Chromium and checked against its summaries.
test-report: build/release/build.ninja
	$(CMAKE) --build --preset release -j $(JOBS) --target crowdhop_headless_program
	@test -d tests/web/node_modules/playwright-core || (cd tests/web && npm ci --no-audit --no-fund)
	cd tests/web && node --test report.test.mjs

# Every libFuzzer target for a few seconds (part of `make test`); `make fuzz` runs them longer.
FUZZ_SECONDS ?= 300
test-fuzz:
	JOBS=$(JOBS) bash scripts/fuzz 8

fuzz: deps
	JOBS=$(JOBS) bash scripts/fuzz $(FUZZ_SECONDS)

# Every benchmark, repeated; the summary at the end gives each goal as the median of the
# repetitions (BENCH_REPETITIONS=1 for a quick single run).
BENCH_REPETITIONS ?= 5
bench: deps
	@$(MAKE) --no-print-directory build/release/build.ninja
	$(CMAKE) --build --preset release -j $(JOBS) --target crowdhop_bench
	./build/release/crowdhop_bench --benchmark_repetitions=$(BENCH_REPETITIONS) \
	    --benchmark_report_aggregates_only=true $(ARGS)

# Every C++ file of ours, formatted by the project's .clang-format.
CXX_FILES = find src tests bench tools \( -name '*.cpp' -o -name '*.hpp' \) -not -path '*/node_modules/*'

format:
	$(CXX_FILES) | xargs clang-format -i

# Part of `make test`: fails, naming the files, when any file is not formatted.
format-check:
	@$(CXX_FILES) | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
