#include "numbers/caller_number.h"

#include <utility>

#include "numbers/dial_digits.h"
#include "numbers/number_text.h"

namespace bluefern {
namespace {

// A number this long is taken as whole on its own (ten digits in North America, at least as
// many with the trunk prefix in most plans), and a country code or trunk prefix is at most
// this long.
constexpr std::size_t kLeastNationalDigits = 10;
constexpr std::size_t kMostPrefixDigits = 3;

}  // namespace

std::string LineDigits(std::string_view number) {
  std::string digits;
  for (char c : number) {
    if (IsDigit(c)) {
      digits += c;
    } else if (c == 'x' || c == 'X' || c == 'e' || c == 'E' || c == ',' || c == ';') {
      break;  // the extension, or a pause before it
    }
  }
  return digits;
}

std::string TailDigits(std::string_view number) {
  std::string digits = LineDigits(number);
  if (digits.size() > kCompareTailDigits) digits.erase(0, digits.size() - kCompareTailDigits);
  return digits;
}

std::string NumberKey(std::string_view number, const std::optional<Region>& from,
                      const std::optional<Region>& country) {
  // A number the dialer refuses (a stranger's, say) is still compared as it is written.
  DialedNumber dialed = DialDigits(number, DialContext{from, country, {}, {}});
  return LineDigits(dialed.digits.empty() ? number : std::string_view(dialed.digits));
}

bool SameNumber(std::string_view reported, std::string_view written,
                const std::optional<Region>& from, const std::optional<Region>& country) {
  std::string tail = TailDigits(reported);
  if (tail.empty() || tail != TailDigits(written)) return false;
  std::string a = LineDigits(reported), b = LineDigits(written);
  if (a == b) return true;
  if (NumberKey(reported, from) == NumberKey(written, from, country)) return true;
  // Where the library cannot read one of them (a range it does not know, a plan unknown):
  // the same national number, one with a country code or trunk prefix in front.
  if (a.size() > b.size()) std::swap(a, b);
  return a.size() >= kLeastNationalDigits && b.size() - a.size() <= kMostPrefixDigits &&
         b.ends_with(a);
}

}  // namespace bluefern
