// Headless start-up and shut-down of the whole program: open the phone book, draw the main
// screen and its last page, shorten and close the file. A headless run with an empty script
// ends at its first wait, which is the moment a user would see the screen.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "main/program.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace {

void StartUp(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  bluefern::testing::ScratchDirectory dir;
  {
    std::vector<char> bytes(static_cast<std::size_t>(entries) * bluefern::kRecordBytes, 'x');
    std::ofstream("VEDIROZ.DAT", std::ios::binary).write(bytes.data(), bytes.size());
    std::ofstream("empty-script.txt");
  }
  for (auto _ : state) {
    int status = bluefern::RunProgram(
        {"--headless", "--script", "empty-script.txt", "--clock", "2024-03-05 21:41:07"});
    if (status != 0) state.SkipWithError("the program failed");
  }
}
BENCHMARK(StartUp)->Arg(1)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace
