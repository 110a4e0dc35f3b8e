# `make bench`: installs the peers (libzip, minizip, libdeflate, Google Benchmark),
# builds the `bench` preset, runs every benchmark with repetitions and writes
# bench/RESULTS.md from the run's JSON; then builds the timing program of the GDI
# exports for win32 and win64, runs it under wine and appends its tables. The
# workloads are made afresh in the run folder.
BENCH_REPETITIONS ?= 7
BENCH_RUN_DIR := build/bench/run
BENCH_WINE_ENV = WINEPREFIX=$(CURDIR)/build/bench-$(1)/wineprefix WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8

.PHONY: bench bench-deps bench-native bench-wine

# After the test set, so that the two installs never run at once.
bench-deps: deps
	@scripts/install-deps.sh bench

build-bench: bench-deps

bench-native: build-bench
	@mkdir -p $(BENCH_RUN_DIR)
	cd $(BENCH_RUN_DIR) && ../bin/zipgfx_bench --benchmark_repetitions=$(BENCH_REPETITIONS) \
	  --benchmark_display_aggregates_only=true \
	  --benchmark_out=results.json --benchmark_out_format=json
	build/bench/bin/zipgfx_bench_report $(BENCH_RUN_DIR)/results.json > $(BENCH_RUN_DIR)/RESULTS.md

# Each architecture in its own build folder (the presets bench-win32 and bench-win64)
# with its own wine prefix.
bench-wine: bench-deps
	@for arch in win32 win64; do \
	  dir=build/bench-$$arch; \
	  cmake --preset bench-$$arch >/dev/null && \
	  cmake --build --preset bench-$$arch -j $(JOBS) >/dev/null && \
	  env $(call BENCH_WINE_ENV,$$arch) sh -c 'wineboot -i && wineserver -w' >/dev/null 2>&1; \
	  echo "timing under wine: $$arch"; \
	  env $(call BENCH_WINE_ENV,$$arch) wine $$dir/bin/zipgfx_wine_timing.exe > $$dir/wine_timing.md || exit 1; \
	done

bench: bench-native bench-wine
	@{ cat $(BENCH_RUN_DIR)/RESULTS.md; \
	  echo; echo "## Under wine"; echo; \
	  echo "The GDI-facing exports, timed by \`bench/wine_timing.cpp\` (median of 7 runs of at least"; \
	  echo "100 ms each, wall-clock time) against the platform's own calls, and the archive exports"; \
	  echo "against what they stand on (medians of single calls in pairs of a random order). Wine's"; \
	  echo "gdi32 and msimg32 are an independent implementation of them, so these figures are for"; \
	  echo "comparison only."; \
	  for arch in win32 win64; do echo; echo "### $$arch"; echo; cat build/bench-$$arch/wine_timing.md; done; \
	} > bench/RESULTS.md
	@echo "bench/RESULTS.md written"
