# make run: installs what is missing, builds, opens the program.
# make test: installs what is missing, builds, runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
# make install PREFIX=/usr/local DESTDIR=/tmp/stage
PREFIX ?= /usr/local
DESTDIR ?=
PACKAGES := cmake make g++ coreutils pkg-config libsdl2-dev zlib1g-dev libpng-dev googletest \
            libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-apps openbox \
            libcsv-dev python3 python3-vobject

.PHONY: all deps build run test bench install screenshots icon clean

all: build

# Installs only the packages that are missing, so a second run does not touch the network.
deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  echo "Installing:$$missing"; \
	  $$sudo apt-get update && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bluefern $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	python3 bench/run_bench.py --build $(BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The README's pictures and the icon, drawn by the program itself from the scripts in
# doc/screenshots/ and assets/icon.txt.
screenshots: build
	python3 tools/make_pictures.py $(BUILD)/bluefern screenshots

icon: build
	python3 tools/make_pictures.py $(BUILD)/bluefern icon

clean:
	rm -rf $(BUILD)
