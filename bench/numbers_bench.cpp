// What reading numbers with the phone-number library adds to dialing: the digits worked out
// for one stored number, against the number dialed as written when no region is known.
#include <benchmark/benchmark.h>

#include "numbers/dial_digits.h"

namespace bluefern {
namespace {

struct DialCase {
  const char* label;
  const char* stored;
  const char* region;  // "" for none
};
constexpr DialCase kDialCases[] = {
    {"no region, as written", "001 212 555 0100", ""},
    {"from DE, another country", "+1 212 555 0100", "DE"},
    {"from US, own country, extension", "(212) 555-0100 x12", "US"},
    {"from US, dial modifiers, as written", "9W555 0100", "US"},
};

void BM_DialDigits(benchmark::State& state) {
  const DialCase& c = kDialCases[state.range(0)];
  std::optional<Region> region = Region::FromCode(c.region);
  const DialContext context{region, std::nullopt, "", ""};
  DialDigits(c.stored, context);  // the library's tables load on the first call
  for (auto _ : state) benchmark::DoNotOptimize(DialDigits(c.stored, context));
  state.SetLabel(c.label);
}
BENCHMARK(BM_DialDigits)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bluefern
