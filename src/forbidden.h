// Included first into every source file outside src/platform (the build does it): the names
// through which a program reaches the machine are made unusable there, so that every clock
// read, file access, device and process goes through the platform, and the headless
// backend's virtual clock and the tests' fault injection see all of them. Headers that only
// the machine needs (<thread>, <chrono>, <filesystem>, <fstream>, <ctime>, <unistd.h>,
// <fcntl.h>, <termios.h>, SDL) stop compiling when included after this one.
#pragma once

// The standard library the layers above the platform may use, included before the names
// below are taken away.
#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
// Declared before the names below go, for C headers that include stdlib.h (libcsv).
#include <cstdlib>
#include <stdlib.h>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The stray tokens make every use a syntax error, even where a forbidden header is included
// later and would otherwise simply declare the renamed name.
#define BLUEFERN_FORBIDDEN(name) name##_is_for_src_platform_only ! % *

// Clock and time.
#define chrono BLUEFERN_FORBIDDEN(chrono)
#define time BLUEFERN_FORBIDDEN(time)
#define localtime BLUEFERN_FORBIDDEN(localtime)
#define localtime_r BLUEFERN_FORBIDDEN(localtime_r)
#define gmtime BLUEFERN_FORBIDDEN(gmtime)
#define mktime BLUEFERN_FORBIDDEN(mktime)
#define clock_gettime BLUEFERN_FORBIDDEN(clock_gettime)
#define gettimeofday BLUEFERN_FORBIDDEN(gettimeofday)
#define sleep BLUEFERN_FORBIDDEN(sleep)
#define usleep BLUEFERN_FORBIDDEN(usleep)
#define nanosleep BLUEFERN_FORBIDDEN(nanosleep)
// Threads: the program has one thread of control.
#define thread BLUEFERN_FORBIDDEN(thread)
#define this_thread BLUEFERN_FORBIDDEN(this_thread)
#define jthread BLUEFERN_FORBIDDEN(jthread)
// Files and directories.
#define filesystem BLUEFERN_FORBIDDEN(filesystem)
#define ifstream BLUEFERN_FORBIDDEN(ifstream)
#define ofstream BLUEFERN_FORBIDDEN(ofstream)
#define fstream BLUEFERN_FORBIDDEN(fstream)
#define basic_filebuf BLUEFERN_FORBIDDEN(basic_filebuf)
#define fopen BLUEFERN_FORBIDDEN(fopen)
#define freopen BLUEFERN_FORBIDDEN(freopen)
#define tmpfile BLUEFERN_FORBIDDEN(tmpfile)
#define tmpnam BLUEFERN_FORBIDDEN(tmpnam)
#define remove BLUEFERN_FORBIDDEN(remove)
#define rename BLUEFERN_FORBIDDEN(rename)
#define open BLUEFERN_FORBIDDEN(open)
#define openat BLUEFERN_FORBIDDEN(openat)
#define creat BLUEFERN_FORBIDDEN(creat)
#define unlink BLUEFERN_FORBIDDEN(unlink)
#define fsync BLUEFERN_FORBIDDEN(fsync)
#define flock BLUEFERN_FORBIDDEN(flock)
#define chdir BLUEFERN_FORBIDDEN(chdir)
#define mkdir BLUEFERN_FORBIDDEN(mkdir)
// Devices and terminals.
#define ioctl BLUEFERN_FORBIDDEN(ioctl)
#define tcsetattr BLUEFERN_FORBIDDEN(tcsetattr)
#define tcgetattr BLUEFERN_FORBIDDEN(tcgetattr)
#define cfmakeraw BLUEFERN_FORBIDDEN(cfmakeraw)
#define SDL_Init BLUEFERN_FORBIDDEN(SDL_Init)
#define SDL_PollEvent BLUEFERN_FORBIDDEN(SDL_PollEvent)
// Processes, signals and the environment.
#define system BLUEFERN_FORBIDDEN(system)
#define popen BLUEFERN_FORBIDDEN(popen)
#define fork BLUEFERN_FORBIDDEN(fork)
#define execv BLUEFERN_FORBIDDEN(execv)
#define execvp BLUEFERN_FORBIDDEN(execvp)
#define getenv BLUEFERN_FORBIDDEN(getenv)
#define setenv BLUEFERN_FORBIDDEN(setenv)
#define exit BLUEFERN_FORBIDDEN(exit)
#define signal BLUEFERN_FORBIDDEN(signal)
#define sigaction BLUEFERN_FORBIDDEN(sigaction)
#define kill BLUEFERN_FORBIDDEN(kill)
#define rand BLUEFERN_FORBIDDEN(rand)
