# crowdhop: the two commands that matter are `make run` and `make test`.
# Both install what is missing (Debian packages, through scripts/deps) before they build.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
ARGS ?=

.PHONY: all deps build run test test-release test-asan bench format clean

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
	@$(MAKE) --no-print-directory test-release test-asan

test-release: build/release/build.ninja
	$(CMAKE) --build --preset release -j $(JOBS) --target crowdhop_tests
	ctest --preset release -j $(JOBS)

test-asan: build/asan/build.ninja
	$(CMAKE) --build --preset asan -j $(JOBS) --target crowdhop_tests
	ctest --preset asan -j $(JOBS)

bench: deps
	@$(MAKE) --no-print-directory build/release/build.ninja
	$(CMAKE) --build --preset release -j $(JOBS) --target crowdhop_bench
	./build/release/crowdhop_bench $(ARGS)

format:
	find src tests bench -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf build
