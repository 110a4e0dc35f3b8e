# `make bench`: installs the peers (libzip, minizip, libdeflate, Google Benchmark),
# builds the `bench` preset, runs every benchmark with repetitions and writes
# bench/RESULTS.md from the run's JSON. The workloads are made afresh in the run folder.
BENCH_REPETITIONS ?= 7
BENCH_RUN_DIR := build/bench/run

.PHONY: bench bench-deps

# After the test set, so that the two installs never run at once.
bench-deps: deps
	@scripts/install-deps.sh bench

build-bench: bench-deps

bench: build-bench
	@mkdir -p $(BENCH_RUN_DIR)
	cd $(BENCH_RUN_DIR) && ../bin/zipgfx_bench --benchmark_repetitions=$(BENCH_REPETITIONS) \
	  --benchmark_display_aggregates_only=true \
	  --benchmark_out=results.json --benchmark_out_format=json
	build/bench/bin/zipgfx_bench_report $(BENCH_RUN_DIR)/results.json > bench/RESULTS.md
	@echo "bench/RESULTS.md written"
