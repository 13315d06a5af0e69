# make run: installs what is missing, builds, opens the program.
# make test: installs what is missing, then builds and runs, all three at the same time,
#            every test (make test-plain), the suite again built with AddressSanitizer and
#            UndefinedBehaviorSanitizer (all but the tests labelled layering, pictures,
#            install, package, window and terminal; make test-sanitized), and a short fuzzing
#            run of fuzz targets built from the sanitized objects (make fuzz-check). A pass
#            prints a line as it starts and as it ends, the output of what failed in full,
#            and counts for the rest; its whole output goes to the log its lines name. The
#            last lines are one a pass and "N passed, N failed" (tools/test_passes.py).
# make fuzz: a longer fuzzing run (FUZZ_SECONDS per target).
# make deb:  a Debian package of what make install installs (see Install in the README).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_SECONDS ?= 120
JOBS ?= $(shell nproc)
# make install PREFIX=/usr/local DESTDIR=/tmp/stage
PREFIX ?= /usr/local
DESTDIR ?=
# The distribution's default versions, never numbered ones (libclang-rt-dev follows clang).
PACKAGES := cmake make ninja-build g++ binutils coreutils pkg-config file libsdl2-dev zlib1g-dev \
            libpng-dev \
            googletest libgtest-dev libbenchmark-dev time xvfb xauth xdotool x11-apps openbox \
            libcsv-dev uuid-dev libxxhash-dev libphonenumber-dev libprotobuf-dev libicu-dev locales python3 python3-vobject clang libclang-rt-dev \
            khard vdirsyncer radicale desktop-file-utils appstream bash-completion dpkg-dev \
            lintian libncurses-dev ncurses-base libchafa-dev libvterm-dev tmux python3-pyte xterm \
            openssh-server openssh-client console-setup-linux iso-codes strace \
            iaxmodem
# Only the fuzzing stage needs these: where the distribution lacks one, the rest is installed
# and that stage is skipped with a message.
OPTIONAL_PACKAGES := clang libclang-rt-dev
# make deps DRY_RUN=1: says what would be installed, installs nothing (from the package lists
# as they are: run apt-get update first for a fresh answer).
DRY_RUN ?=
# make deb: a Debian package built with Debian's hardening flags in its own build folder.
DEB_BUILD ?= build-deb

# What the sanitizer pass leaves out: tests that run none of the program's code (layering),
# or only what the plain build's run of them already proved (pictures, install, package,
# window, terminal).
SANITIZER_SKIPS := layering|pictures|install|package|window|terminal
# The tests' scratch folders go to memory where there is a tmpfs: their files are written
# and flushed thousands of times, and a shared disk makes every flush wait.
TEST_TMPDIR ?= $(if $(wildcard /dev/shm/.),/dev/shm,/tmp)
# The window tests' libraries (libdbus, X11) keep memory until exit by design: suppressed.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
                 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: all deps build run test test-plain test-sanitized fuzz-check fuzz bench install deb \
        screenshots icon clean check-fresh-root test-plain-pass test-sanitized-build test-sanitized-pass \
        fuzz-check-pass

all: build

# Installs only the packages that are missing, so a second run does not touch the network.
deps:
	@tools/deps.sh $(if $(DRY_RUN),--dry-run) --optional "$(OPTIONAL_PACKAGES)" $(PACKAGES)

# Ninja for a new build folder (it compiles a target's files while the libraries it links are
# still being built); a folder made earlier keeps the generator it has.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

configure_plain = cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=Release

build: deps
	$(configure_plain)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bluefern $(ARGS)

# The passes share the processors: one's waits (a serial port's timeout, a window appearing,
# a kill's moment, a link) are the others' time to run.
passes = $(MAKE) -f $(firstword $(MAKEFILE_LIST)) --no-print-directory
test: deps
	@python3 tools/test_passes.py --make "$(passes)" plain=$(BUILD) sanitized=$(ASAN_BUILD) \
	  fuzz=$(ASAN_BUILD)

test-plain: deps
	@python3 tools/test_passes.py --make "$(passes)" plain=$(BUILD)

test-sanitized: deps
	@python3 tools/test_passes.py --make "$(passes)" sanitized=$(ASAN_BUILD)

fuzz-check: deps
	@python3 tools/test_passes.py --make "$(passes)" fuzz=$(ASAN_BUILD)

# The passes themselves, which tools/test_passes.py runs with their output in a log. Each
# writes CTest's report (test-results.xml), from which the runner counts and shows failures.
test-plain-pass:
	$(configure_plain)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && TMPDIR=$(TEST_TMPDIR) ctest --output-on-failure -j $(JOBS) \
	  --output-junit test-results.xml

test-sanitized-build:
	tools/sanitized_tree.sh $(ASAN_BUILD) $(JOBS) tests

test-sanitized-pass:
	cd $(ASAN_BUILD) && TMPDIR=$(TEST_TMPDIR) $(SANITIZER_ENV) ctest --output-on-failure \
	  -j $(JOBS) -LE '^($(SANITIZER_SKIPS))$$' --output-junit test-results.xml

# A few seconds of each fuzz target.
fuzz-check-pass:
	tools/sanitized_tree.sh $(ASAN_BUILD) $(JOBS) fuzzers
	tests/fuzz/run_fuzzers.sh $(ASAN_BUILD) 3 $(JOBS)

fuzz: deps
	tools/sanitized_tree.sh $(ASAN_BUILD) $(JOBS) fuzzers
	tests/fuzz/run_fuzzers.sh $(ASAN_BUILD) $(FUZZ_SECONDS) $(JOBS)

# make test in a fresh minimal Debian root, as a newcomer's machine has it (needs root; the
# root is kept between runs in /var/tmp/bluefern-fresh-root).
check-fresh-root:
	tools/fresh_root_check.sh

# Debian's Python, which reads the terminal's screens with python3-pyte.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target bluefern_bench
	/usr/bin/python3 bench/run_bench.py --build $(BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The package lands here as bluefern_VERSION_ARCH.deb: sudo apt-get install ./bluefern_*.deb
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: deps
	cmake -S . -B $(DEB_BUILD) $(call generator,$(DEB_BUILD)) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" \
	  -DCMAKE_MODULE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	mv $(DEB_BUILD)/bluefern_*.deb .
	@ls bluefern_*.deb

# The README's pictures and the icon, drawn by the program itself from the scripts in
# doc/screenshots/ and assets/icon.txt.
screenshots: build
	python3 tools/make_pictures.py $(BUILD)/bluefern screenshots

icon: build
	python3 tools/make_pictures.py $(BUILD)/bluefern icon

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEB_BUILD)
