// Any bytes as a stored number, dialed from any region and shortened for the Phone field: a
// number refused sends nothing and one not refused something, never a +; the digits dialed by
// the plan are digits and dial modifiers alone; the reason for a number dialed as written fits
// its line; the short form holds digits, + and x alone; nothing crashes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numbers/dial_digits.h"
#include "numbers/stored_form.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "phone number fuzz: %s\n", what);
    std::abort();
  }
}

bool MadeOf(const std::string& text, const std::string& allowed) {
  return text.find_first_not_of(allowed) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bluefern;
  // Two bytes of region code (any two letters, known to the library or not), then the number.
  if (size < 2) return 0;
  std::string code(reinterpret_cast<const char*>(data), 2);
  std::string number(reinterpret_cast<const char*>(data + 2), size - 2);
  std::optional<Region> region = Region::FromCode(code);

  DialedNumber dialed = DialDigits(number, {region, std::nullopt, "", ""});
  using How = DialedNumber::How;
  Check(dialed.how != How::kRefused || dialed.digits.empty(), "refused, yet digits to send");
  Check(dialed.how == How::kRefused || !dialed.digits.empty(), "nothing to send, not refused");
  Check(dialed.digits.find('+') == std::string::npos, "a + sent to the modem");
  Check(dialed.how != How::kByPlan || MadeOf(dialed.digits, "0123456789,W*#PT!@"),
        "dialed by the plan something that is not digits and dial modifiers");
  Check(dialed.how != How::kAsWritten || dialed.note.size() <= kAsWrittenNote,
        "a reason longer than its line");

  std::optional<std::string> stored = ShortestStoredForm(number, region);
  Check(!stored || (!stored->empty() && MadeOf(*stored, "0123456789+x")),
        "a short form with other characters");
  return 0;
}
