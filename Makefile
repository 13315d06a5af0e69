# make run: installs what is missing, builds, opens the program.
# make test: installs what is missing, then builds and runs, all three at the same time,
#            every test (make test-plain), the suite again built with AddressSanitizer and
#            UndefinedBehaviorSanitizer (all but the tests labelled layering, pictures,
#            install, package, window and terminal; make test-sanitized), and a short fuzzing
#            run (make fuzz-check); each prints its output when it ends.
# make fuzz: a longer fuzzing run (FUZZ_SECONDS per target).
# make deb:  a Debian package of what make install installs (see Install in the README).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120
JOBS ?= $(shell nproc)
# make install PREFIX=/usr/local DESTDIR=/tmp/stage
PREFIX ?= /usr/local
DESTDIR ?=
# The distribution's default versions, never numbered ones (libclang-rt-dev follows clang).
PACKAGES := cmake make ninja-build g++ binutils coreutils pkg-config file libsdl2-dev zlib1g-dev \
            libpng-dev \
            googletest libgtest-dev libbenchmark-dev time xvfb xauth xdotool x11-apps openbox \
            libcsv-dev uuid-dev libxxhash-dev libphonenumber-dev libprotobuf-dev locales python3 python3-vobject clang libclang-rt-dev \
            khard vdirsyncer radicale desktop-file-utils appstream bash-completion dpkg-dev \
            lintian libncurses-dev ncurses-base libchafa-dev libvterm-dev tmux python3-pyte \
            openssh-server openssh-client
# Only the fuzzing stage needs these: where the distribution lacks one, the rest is installed
# and that stage is skipped with a message.
OPTIONAL_PACKAGES := clang libclang-rt-dev
# make deps DRY_RUN=1: says what would be installed, installs nothing (from the package lists
# as they are: run apt-get update first for a fresh answer).
DRY_RUN ?=
# make deb: a Debian package built with Debian's hardening flags in its own build folder.
DEB_BUILD ?= build-deb

SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZED_OPTIMISE := -O1 -g1 -DNDEBUG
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
        screenshots icon clean

all: build

# Installs only the packages that are missing, so a second run does not touch the network.
deps:
	@tools/deps.sh $(if $(DRY_RUN),--dry-run) --optional "$(OPTIONAL_PACKAGES)" $(PACKAGES)

# Ninja for a new build folder (it compiles a target's files while the libraries it links are
# still being built); a folder made earlier keeps the generator it has.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

build: deps
	cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bluefern $(ARGS)

# The passes share the processors: one's waits (a serial port's timeout, a window appearing,
# a kill's moment, a link) are the others' time to run.
test: deps
	@$(MAKE) --no-print-directory -j 3 --output-sync=target test-plain test-sanitized fuzz-check

test-plain: build
	cd $(BUILD) && TMPDIR=$(TEST_TMPDIR) ctest --output-on-failure -j $(JOBS)

# Builds only what its tests run: the program, its modules and the test suite, not the header
# checks.
# Less optimised, and with line tables only, it compiles in half the time; the sanitizers'
# reports still name the function, file and line. The program and the test kit are
# instrumented; the test files themselves are not, which would triple their compile time.
# Each layer's files compile in batches.
test-sanitized: deps
	@if ! printf 'int main() { return 0; }\n' | \
	     $${CXX:-c++} -x c++ -fsanitize=address,undefined -o /dev/null - 2>/dev/null; then \
	  echo "sanitized run skipped: the compiler cannot link AddressSanitizer and UBSan here"; \
	  exit 0; \
	fi; \
	cmake -S . -B $(ASAN_BUILD) $(call generator,$(ASAN_BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(SANITIZED_OPTIMISE)" -DCMAKE_CXX_FLAGS="$(SANITIZE)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" -DBLUEFERN_HEADER_CHECKS=OFF \
	  -DBLUEFERN_TEST_FILE_OPTIONS=-fno-sanitize=all -DBLUEFERN_LAYER_BATCHES=ON && \
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target bluefern bluefern_modules bluefern_tests && \
	cd $(ASAN_BUILD) && TMPDIR=$(TEST_TMPDIR) $(SANITIZER_ENV) ctest --output-on-failure \
	  -j $(JOBS) -LE '^($(SANITIZER_SKIPS))$$'

# A few seconds of each fuzz target; skipped with a message when clang's fuzzer is missing.
fuzz-check: deps
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) 3 $(JOBS)

fuzz: deps
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# Debian's Python, which reads the terminal's screens with python3-pyte.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target bluefern_bench
	/usr/bin/python3 bench/run_bench.py --build $(BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The package lands here as bluefern_VERSION_ARCH.deb: sudo apt-get install ./bluefern_*.deb
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: deps
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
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
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
