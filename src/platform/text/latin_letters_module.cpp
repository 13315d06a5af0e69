// The transliterator's side in the numbers module: ICU's "Any-Latin" and "Latin-ASCII"
// rules, each made once and kept while the module is loaded.
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

#include "platform/text/latin_letters.h"

namespace bluefern {
namespace {

// Nothing when ICU lacks the rules (its data is missing): the text then stays as it is.
class Rules {
 public:
  explicit Rules(const char* id) {
    UErrorCode status = U_ZERO_ERROR;
    rules_.reset(icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
    if (U_FAILURE(status)) rules_.reset();
  }
  std::string Apply(std::string_view utf8) const {
    if (!rules_) return std::string(utf8);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    rules_->transliterate(text);
    std::string out;
    text.toUTF8String(out);
    return out;
  }

 private:
  std::unique_ptr<icu::Transliterator> rules_;
};

std::string ModuleInLatin(std::string_view utf8) {
  static const Rules rules("Any-Latin");
  return rules.Apply(utf8);
}

std::string ModuleInAscii(std::string_view utf8) {
  static const Rules rules("Latin-ASCII");
  return rules.Apply(utf8);
}

}  // namespace
}  // namespace bluefern

extern "C" __attribute__((visibility("default")))
const bluefern::LatinLettersEntries bluefern_latin_letters_entries{&bluefern::ModuleInLatin,
                                                                   &bluefern::ModuleInAscii};
