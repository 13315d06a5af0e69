// Any bytes as a vCard file: the reader hands over cards numbered 1, 2, ... in file order,
// each property after its card's first line, and every card gives one entry for each of
// its numbers (one without any), each of which converts to a record; it never crashes and, with the time limit run_fuzzers.sh sets, never takes
// long on any shape of input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "exchange/entry_values.h"
#include "exchange/vcard_contact.h"
#include "exchange/vcard_reader.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "vcard fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bluefern;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t cards = 0, lastLine = 0, lines = 1;
  for (char c : text) lines += c == '\n';
  ReadVCards(text, [&](const VCard& card) {
    Check(card.number == ++cards, "cards out of order");
    Check(card.line > lastLine && card.line <= lines, "a card's line out of order");
    lastLine = card.line;
    for (const VCardProperty& property : card.properties) {
      Check(property.line > card.line && property.line <= lines, "a property outside its card");
    }
    Contact contact = ContactOfCard(card);
    std::vector<ContactEntry> entries = EntriesOf(contact, std::nullopt);
    Check(entries.size() == std::max<std::size_t>(1, contact.numbers.size()),
          "not one entry for each number");
    for (const ContactEntry& entry : entries) (void)RecordFromValues(entry.values);
  });
  Check(cards <= lines, "more cards than lines");
  return 0;
}
