/*
 * Wraps one iconv descriptor: opened by the constructor, used by each Convert call, closed by the
 * destructor if opening worked.
 */
#include "platform/text/charset_converter.h"

#include <iconv.h>

#include <cerrno>

namespace bluefern {
namespace {

iconv_t Descriptor(void* descriptor) { return static_cast<iconv_t>(descriptor); }

}  // namespace

// ready_ is worked out from descriptor_, which must therefore stay declared before it.
CharsetConverter::CharsetConverter(const char* to, const char* from)
    : descriptor_(iconv_open(to, from)),
      ready_(Descriptor(descriptor_) != reinterpret_cast<iconv_t>(-1)) {}

CharsetConverter::~CharsetConverter() {
  if (ready_) iconv_close(Descriptor(descriptor_));
}

bool CharsetConverter::Convert(std::string_view in, std::string& out, std::string_view bad) {
  if (!ready_) return false;
  iconv_t cd = Descriptor(descriptor_);
  // Back to the initial state, so that nothing from an earlier call affects this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    // E2BIG only means the 256-byte buffer is full; the next round goes on from inPtr. Other
    // errors cost one byte each, so a three-byte UTF-8 character cut to two bytes gives bad twice.
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += bad;
      ++inPtr;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return true;
}

}  // namespace bluefern
