// The program's side of the transliterator (latin_letters.h): loads the numbers module the
// first time and goes to its entries.
#include "platform/text/latin_letters.h"
#include "platform/modules.h"

namespace bluefern {
namespace {

// Looked up once: a loaded module stays until the program ends, and a failed load throws,
// so that the next call tries again.
const LatinLettersEntries& Transliterator() {
  static const LatinLettersEntries& entries =
      *ModuleEntry<const LatinLettersEntries>(kNumbersModule, kLatinLettersEntriesSymbol);
  return entries;
}

}  // namespace

std::string InLatinLetters(std::string_view utf8) { return Transliterator().inLatin(utf8); }

std::string InAsciiLetters(std::string_view utf8) { return Transliterator().inAscii(utf8); }

}  // namespace bluefern
