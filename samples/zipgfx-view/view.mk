# make view: builds everything and opens zipgfx-view.exe on the sample archive, on
# the X display in DISPLAY. Without one it opens on a virtual display (xvfb-run),
# saves what that shows of the window to out/zipgfx-view.png, and ends the program.
.PHONY: view

# The program's own prefix: the test prefixes' wine servers may be running on
# another display.
VIEW_ENV := env WINEPREFIX=$(CURDIR)/build/win32/wineprefix-view WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
# The badge opaque, scaled and transparent, and with its ring as the key inside a
# clip rectangle, over a diagonal gradient.
VIEW_ARGUMENTS := zipgfx-sample.zip --background 5 '\#FFD6A5' '\#1B3A5C' \
  images/badge.bmp images/badge-24.bmp --transparent --scale 2 \
  images/badge.bmp 192 40 --key '\#FFCB00' --scale 2 --clip 192 40 64 96

view: build-win32
	@[ -n "$$DISPLAY" ] || scripts/install-deps.sh view
	@[ -f build/win32/wineprefix-view/system.reg ] || $(VIEW_ENV) wineboot -i
	@mkdir -p out
	$(VIEW_ENV) samples/zipgfx-view/view.sh build/win32/bin out/zipgfx-view.png $(VIEW_ARGUMENTS)
