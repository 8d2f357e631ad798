# crowdhop: the two commands that matter are `make run` and `make test`.
# Both install what is missing (Debian packages, through scripts/deps) before they build.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
ARGS ?=

.PHONY: all deps build run test test-release test-asan test-fuzz fuzz bench format clean

all: build

deps:
	@bash scripts/deps

build/release/build.ninja:
	$(CMAKE) --preset release

build/asan/build.ninja:
	$(CMAKE) --preset asan

# Only builds (no package installs).
build: build/release/build.ninja
	$(CMAKE) --build --preset release -j $(JOBS)

run: deps
	@$(MAKE) --no-print-directory build
	@bash scripts/run-game $(ARGS)

test: deps
	@$(MAKE) --no-print-directory test-release test-asan test-fuzz

test-release: build
	ctest --preset release -j $(JOBS)

test-asan: build/asan/build.ninja
	$(CMAKE) --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Every libFuzzer target for a few seconds (part of `make test`); `make fuzz` runs them longer.
FUZZ_SECONDS ?= 300
test-fuzz:
	JOBS=$(JOBS) bash scripts/fuzz 8

fuzz: deps
	JOBS=$(JOBS) bash scripts/fuzz $(FUZZ_SECONDS)

bench: deps
	@$(MAKE) --no-print-directory build
	./build/release/crowdhop_bench $(ARGS)

format:
	find src tests bench -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf build
