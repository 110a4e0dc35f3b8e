# zipgfx: `make` builds the DLLs and the native zipgfx (its check command) into dist/,
# `make test` builds everything and runs every test. Both first install, with apt,
# whatever the machine lacks.
JOBS ?= $(shell nproc)
BUILDS := win32 win64 native tsan

.PHONY: all dll tool test deps clean format $(addprefix build-,$(BUILDS) bench tool)

all: dll tool

# fuzz/, bench/, tools/ and the windowed sample bring make targets of their own.
include fuzz/fuzz.mk bench/bench.mk tools/tools.mk samples/zipgfx-view/view.mk

deps:
	@scripts/install-deps.sh test

$(addprefix build-,$(BUILDS) bench tool): build-%: deps
	cmake --preset $* >/dev/null
	cmake --build --preset $* -j $(JOBS)

dll: build-win32 build-win64
	@for arch in win32 win64; do \
	  mkdir -p dist/$$arch && \
	  cp build/$$arch/bin/zipgfx.dll build/$$arch/lib/libzipgfx.dll.a build/$$arch/lib/zipgfx.lib include/zipgfx.h include/zipgfx.hpp dist/$$arch/ || exit 1; \
	done
	@echo "DLLs in dist/win32 and dist/win64"

# zipgfx check without wine: the library's code built for this system.
tool: build-tool
	@mkdir -p dist/native && cp build/tool/bin/zipgfx dist/native/
	@echo "zipgfx in dist/native"

# Every build's tests run, even after a failure in one of them; the result is the
# worst of them.
test: dll $(addprefix build-,$(filter-out win32 win64,$(BUILDS)))
	@status=0; \
	for build in $(BUILDS); do \
	  echo "=== tests: $$build ==="; \
	  ctest --preset $$build -j $(JOBS) || status=1; \
	done; \
	exit $$status

# Lays out the C and C++ files as .clang-format says; the native tests check it.
format:
	@scripts/format.sh

clean:
	rm -rf build dist
