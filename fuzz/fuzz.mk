# `make fuzz` runs every fuzz target of the native build for FUZZ_SECONDS each, one
# after the other (`make -j3 fuzz` runs them side by side); `make fuzz-archive` runs
# one. New inputs and crashes go to build/native/fuzz/long/<target>, never into the
# committed corpus; a crash fails the run. FUZZ_OPTIONS passes libFuzzer options
# through, for instance FUZZ_OPTIONS="-jobs=2 -workers=2" (their logs go to the same
# folder).
FUZZ_SECONDS ?= 600
FUZZ_OPTIONS ?=
FUZZ_TARGETS := $(patsubst fuzz/corpus/%,%,$(wildcard fuzz/corpus/*))

.PHONY: fuzz $(addprefix fuzz-,$(FUZZ_TARGETS))

fuzz: $(addprefix fuzz-,$(FUZZ_TARGETS))

$(addprefix fuzz-,$(FUZZ_TARGETS)): fuzz-%: build-native
	fuzz/run_fuzzer.sh build/native/bin/fuzz_$* $(FUZZ_SECONDS) build/native/fuzz/long/$* fuzz $* $(FUZZ_OPTIONS)
