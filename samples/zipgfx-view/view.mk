# make view: builds everything and opens zipgfx-view.exe on the sample archive, on
# the X display in DISPLAY. Without one it opens on a virtual display (xvfb-run),
# saves what that shows of the window to out/zipgfx-view.png, and ends the program.
# VIEW_ARGUMENTS replaces the sample's command line (view.sh holds it).
.PHONY: view

# The program's own prefix, made on the first run: the test prefixes' wine servers
# may be running on another display.
VIEW_ENV := env WINEPREFIX=$(CURDIR)/build/win32/wineprefix-view WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
VIEW_ARGUMENTS ?=

view: build-win32
	@[ -n "$$DISPLAY" ] || scripts/install-deps.sh view
	@mkdir -p out
	$(VIEW_ENV) samples/zipgfx-view/view.sh build/win32/bin out/zipgfx-view.png $(VIEW_ARGUMENTS)
