# make run  - installs what is missing, builds and starts the editor
# make test - installs what is missing, builds and runs every test
# make install - installs the editor under PREFIX (/usr/local), DESTDIR as usual
# make deb  - builds the Debian package build/velmora_VERSION_ARCH.deb
# make web  - installs what is missing and builds the browser edition into build-web/
# make serve - serves build-web/ on 127.0.0.1, port PORT
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
WORKDIR    ?= $(CURDIR)/workspace

# What building and running the editor needs (make run installs only these),
# then what the tests and benchmarks need besides.
RUN_DEB_PACKAGES = cmake make g++ pkg-config libsdl2-dev libpng-dev console-setup-linux \
  zlib1g-dev libfast-float-dev libfmt-dev nlohmann-json3-dev libcups2-dev
# The installed program's icon sizes are drawn from the scalable icon.
ICON_DEB_PACKAGES = librsvg2-bin
TEST_DEB_PACKAGES = $(ICON_DEB_PACKAGES) libcairo2-dev clang libgtest-dev libgmock-dev libbenchmark-dev libx11-dev xvfb xauth xdotool \
  python3 python3-ezdxf time poppler-utils imagemagick libclang-rt-14-dev \
  desktop-file-utils appstream groff
# The print tests run a print server of their own.
TEST_DEB_PACKAGES += cups cups-client cups-filters
DEB_PACKAGES = $(RUN_DEB_PACKAGES) $(TEST_DEB_PACKAGES)
# make deb and its test.
INSTALL_DEB_PACKAGES = $(RUN_DEB_PACKAGES) $(ICON_DEB_PACKAGES)
PACKAGE_DEB_PACKAGES = $(INSTALL_DEB_PACKAGES) dpkg-dev file
TEST_PACKAGE_DEB_PACKAGES = $(PACKAGE_DEB_PACKAGES) lintian desktop-file-utils appstream man-db
PREFIX ?= /usr/local
# What the browser edition and its tests need besides.
WEB_DEB_PACKAGES = emscripten nodejs python3 python3-selenium chromium chromium-driver zlib1g-dev \
  console-setup-linux libfast-float-dev libfmt-dev nlohmann-json3-dev
# The optional check with KiCad's own code (make test-kicad), not part of make test.
KICAD_DEB_PACKAGES = kicad python3 librsvg2-bin imagemagick
WEB_BUILD ?= build-web
PORT      ?= 8080
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test test-asan build deps fuzz bench clean web web-deps serve test-web bench-web kicad-deps test-kicad \
  run-deps install install-deps deb deb-deps test-deb test-deb-deps

deps: PACKAGES = $(DEB_PACKAGES)
web-deps: PACKAGES = $(WEB_DEB_PACKAGES)
kicad-deps: PACKAGES = $(KICAD_DEB_PACKAGES)
run-deps: PACKAGES = $(RUN_DEB_PACKAGES)
install-deps: PACKAGES = $(INSTALL_DEB_PACKAGES)
deb-deps: PACKAGES = $(PACKAGE_DEB_PACKAGES)
test-deb-deps: PACKAGES = $(TEST_PACKAGE_DEB_PACKAGES)
deps web-deps kicad-deps run-deps install-deps deb-deps test-deb-deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Configured again, so that a build first made by make run (without the
# test tools) takes in the tests once they are installed.
build: deps $(BUILD)/CMakeCache.txt
	cmake $(BUILD) > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Only what it runs: the editor and its print program, not the test suite.
run: run-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target velmora zorvel
	@mkdir -p "$(WORKDIR)"
	cd "$(WORKDIR)" && VELMORA_WORKSPACE="$(WORKDIR)" "$(CURDIR)/$(BUILD)/velmora" --workspace $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The installed program: under PREFIX (and DESTDIR, for staging), or as a
# Debian package build/velmora_VERSION_ARCH.deb.
install: install-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target velmora_installable
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

deb: deb-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target velmora_installable
	rm -f $(BUILD)/velmora_*.deb
	cd $(BUILD) && cpack -G DEB

# Not part of make test: it installs the package on this machine with apt,
# and removes it again.
test-deb: test-deb-deps deb
	sh tests/install/deb_package.sh $(BUILD)/velmora_*.deb $(CURDIR) \
	  "$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(BUILD)/CMakeCache.txt)"

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 900

# Repeated in a shuffled order, so that a machine whose pace drifts moves a
# benchmark and the peer it is compared with alike; medians are reported.
BENCH_ARGS ?= --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true
bench: build
	$(BUILD)/velmora_bench $(BENCH_ARGS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)

# The browser edition. Debian's emscripten optimiser finds its JavaScript
# modules only through NODE_PATH. WEB_BUILD may be relative to the checkout
# or absolute.
WEB_OUT = $(abspath $(WEB_BUILD))
web: web-deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_OUT)/cmake -DCMAKE_BUILD_TYPE=Release \
	  -DVELMORA_WEB_OUT=$(WEB_OUT) > /dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_OUT)/cmake -j $(JOBS)

# Only the page's own files, not the build's.
serve: web
	/usr/bin/python3 tools/serve_web.py $(WEB_OUT) $(PORT)

# The browser suite: the page in headless Chromium against velmora --script.
test-web: web build
	/usr/bin/python3 tests/web/run_web_tests.py --site $(WEB_OUT) --velmora $(BUILD)/velmora

# The KiCad export checked with KiCad 6's own pcbnew module: footprints
# loaded, the netlist put on a new board, nets compared, design rules run.
# KICAD_PICTURE=FILE.png also plots the example's board.
test-kicad: kicad-deps build
	/usr/bin/python3 tests/kicad/check_kicad.py --velmora $(BUILD)/velmora $(if $(KICAD_PICTURE),--picture $(KICAD_PICTURE))

# Figures of the browser edition (download size, start, idle processor time,
# regeneration against the desktop build measured in the same run).
FULL_DRAWING_SCRIPT ?= $(CURDIR)/bench/scripts/full_drawing.py
bench-web: web build
	/usr/bin/python3 bench/web_figures.py $(WEB_OUT) --velmora $(BUILD)/velmora --full-drawing-script $(FULL_DRAWING_SCRIPT)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz $(WEB_BUILD)
