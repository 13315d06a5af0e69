// Conversion between character sets by the C library's iconv, which loads its tables from
// the system (and reads GCONV_PATH): so it belongs to the platform. The exchange layer builds
// its code page 437 tables and its decoding of other programs' files on it.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>
#include <string_view>

namespace bluefern {

// One conversion from one named character set to another ("UTF-8", "CP437//TRANSLIT",
// "UTF-32LE"...), held open for as many conversions as its owner makes.
class CharsetConverter {
 public:
  CharsetConverter(const char* to, const char* from);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  // False when the system knows no such conversion.
  bool Ready() const { return ready_; }

  // Converts the whole input, appending to out; on a byte that cannot be converted, appends
  // bad and steps over one byte of input. Returns false, and appends nothing, when the
  // converter is not ready.
  bool Convert(std::string_view in, std::string& out, std::string_view bad);

 private:
  void* descriptor_;
  bool ready_;
};

}  // namespace bluefern
