# make run: installs what is missing, builds, opens the program.
# make test: installs what is missing, builds, runs every test, then the whole suite again
#            built with AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzzing run.
# make fuzz: a longer fuzzing run (FUZZ_SECONDS per target).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120
JOBS ?= $(shell nproc)
# make install PREFIX=/usr/local DESTDIR=/tmp/stage
PREFIX ?= /usr/local
DESTDIR ?=
PACKAGES := cmake make g++ coreutils pkg-config libsdl2-dev zlib1g-dev libpng-dev googletest \
            libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-apps openbox \
            libcsv-dev uuid-dev python3 python3-vobject clang libclang-rt-14-dev \
            khard vdirsyncer radicale

SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
# The window tests' libraries (libdbus, X11) keep memory until exit by design: suppressed.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
                 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: all deps build run test test-sanitized fuzz-check fuzz bench install screenshots icon clean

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
	$(MAKE) --no-print-directory test-sanitized fuzz-check

test-sanitized: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$(SANITIZE)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# A few seconds of each fuzz target; skipped with a message when clang's fuzzer is missing.
fuzz-check: deps
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) 3 $(JOBS)

fuzz: deps
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
