# make demo: builds everything and has zipgfx.exe render out/demo.bmp from the
# sample archive the build makes, and out/gradients/type-N.bmp, one picture of each
# gradient type. make gradient-pictures: converts those into the reference's
# docs/gradients/type-N.png (needs ImageMagick's convert). make dist: packs
# dist/zipgfx-VERSION-win32.zip and -win64.zip with their -symbols.zip. All first
# install, like make test, whatever the machine lacks.
.PHONY: demo dist gradient-pictures

DEMO_BUILD := build/win32
DEMO_SAMPLE := $(DEMO_BUILD)/bin/zipgfx-sample.zip
ifeq ($(OS),Windows_NT)
DEMO_ENV :=
DEMO_RUN :=
else
# The build's own wine prefix and the environment its tests run in.
DEMO_ENV := env WINEPREFIX=$(CURDIR)/$(DEMO_BUILD)/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
DEMO_RUN := $(DEMO_ENV) wine
endif

# A 640 x 484 picture: the nine gradient types in a 3 x 3 grid, in order, over a
# dark vertical gradient; below, on a light band, the badge drawn opaque at its own
# size, scaled, scaled and transparent with its corner key, and clipped.
DEMO_GRADIENTS := \
  --gradient 1 '\#1E2A36' '\#0B1015' \
  --gradient 1 '\#FF6B35' '\#1B3A5C' 20 20 192 96 \
  --gradient 2 '\#00A8E8' '\#00171F' 224 20 192 96 \
  --gradient 3 '\#9BE564' '\#0B3D0B' 428 20 192 96 \
  --gradient 4 '\#F7B801' '\#7A0000' 20 128 192 96 \
  --gradient 5 '\#E0AAFF' '\#3C096C' 224 128 192 96 \
  --gradient 6 '\#FFD6A5' '\#9D0208' 428 128 192 96 \
  --gradient 7 '\#48CAE4' '\#03045E' 20 236 192 96 \
  --gradient 8 '\#F4F1DE' '\#E07A5F' 224 236 192 96 \
  --gradient 9 '\#FFFFFF' '\#2A9D8F' 428 236 192 96 \
  --gradient 3 '\#E8EEF4' '\#8A9AAA' 20 352 600 112
DEMO_IMAGES := \
  --image $(DEMO_SAMPLE) images/badge.bmp 71 384 \
  --image $(DEMO_SAMPLE) images/badge.bmp 197 360 96 96 \
  --image $(DEMO_SAMPLE) images/badge.bmp 347 360 96 96 --transparent \
  --image $(DEMO_SAMPLE) images/badge.bmp 497 360 96 96 --transparent --clip 497 360 60 72

demo: build-win32
	@mkdir -p out
	@[ -z "$(DEMO_ENV)" ] || [ -f $(DEMO_BUILD)/wineprefix/system.reg ] || $(DEMO_ENV) wineboot -i
	$(DEMO_RUN) $(DEMO_BUILD)/bin/zipgfx.exe render -o out/demo.bmp --size 640x484 $(DEMO_GRADIENTS) $(DEMO_IMAGES)
	@mkdir -p out/gradients
	@for type in $(GRADIENT_TYPES); do \
	  $(DEMO_RUN) $(DEMO_BUILD)/bin/zipgfx.exe render -o out/gradients/type-$$type.bmp --size 120x72 \
	    --gradient $$type '$(GRADIENT_C1)' '$(GRADIENT_C2)' || exit 1; \
	done
	@echo "out/demo.bmp out/gradients/"

# The reference's pictures: each type from the same first colour (amber) to the same
# second colour (dark blue), so that the pictures show where each type puts c1.
GRADIENT_TYPES := 1 2 3 4 5 6 7 8 9
GRADIENT_C1 := \#F7B801
GRADIENT_C2 := \#1B3A5C

gradient-pictures: demo
	@mkdir -p docs/gradients
	@for type in $(GRADIENT_TYPES); do \
	  convert out/gradients/type-$$type.bmp -strip docs/gradients/type-$$type.png || exit 1; \
	done
	@echo "docs/gradients/type-1.png ... type-9.png"

# Both packages carry the commit's time in every member, so that two runs of one
# commit, anywhere and at any time, give the same bytes.
dist: export SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct)
dist: dll
	@for arch in win32 win64; do cmake --build --preset $$arch --target zipgfx_dist || exit 1; done
	@ls dist/*.zip
