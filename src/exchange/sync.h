// A phone book and a vdir (a folder of one vCard file per contact, as vdirsyncer keeps a
// CardDAV address book and khard reads it) brought to the same contacts since their last sync.
//
// What changed on each side is told by the last sync's state (sync_state.h): a card whose
// bytes are not the ones synced last changed in the folder, an entry whose record is not the
// one synced last changed in the phone book. Then, card by card:
// - changed on one side only: the other side takes the change (an entry updated in place, a
//   card rewritten in place keeping every property the entry does not hold);
// - removed on one side, unchanged on the other: removed on the other too; removed on one,
//   changed on the other: the change wins and comes back;
// - changed on both sides (a conflict), unless both now say the same: the folder's card wins
//   in both, and the phone book's version is saved as a card in CONFLICT.VCF beside the phone
//   book, named in the summary, from where --import takes it back when it was the right one;
// - new on one side: added to the other, unless an entry equal to a new card is already
//   there (as after an import or an export before the first sync), which is then its entry.
// A one-way step (--export DIR/, --import DIR/) does only what takes its direction and leaves
// the rest for the next sync: it never removes or reverts what another program wrote.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/vcard_format.h"
#include "numbers/region.h"
#include "platform/files/files.h"
#include "store/phone_book.h"

namespace bluefern {

inline constexpr const char* kConflictsName = "CONFLICT.VCF";
// A card file larger than this is not read: no contact's card is, photo and all.
inline constexpr std::size_t kMostCardBytes = 16u << 20;

enum class SyncDirection { kBoth, kToFolder, kFromFolder };

struct SyncRequest {
  std::string folder;
  SyncDirection direction = SyncDirection::kBoth;
  // Go on where the sync would erase most of the phone book or empty the folder.
  bool forceDelete = false;
  std::optional<Region> region;  // for the numbers, as the import reads them
  VCardVersion version = VCardVersion::k4;
};

struct SyncResult {
  RecordNumber added = 0, updated = 0, erased = 0;      // in the phone book
  std::size_t written = 0, rewritten = 0, removed = 0;  // in the folder: new, changed, gone
  std::size_t conflicts = 0;
  std::size_t unchanged = 0;  // cards in step on both sides
  SyncDirection direction = SyncDirection::kBoth;
  bool toFolder = false;      // the phone book was written out: its empty entries are not
  RecordNumber skippedEmpty = 0;
  std::vector<std::string> notes;
  std::string Summary(const std::string& folder) const;
};

// A sync that would erase most of the book or empty the folder; nothing was changed.
class SyncRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Brings the phone book and the folder (made when missing, its parent must exist) into step
// as the request asks, the phone book in one crash-safe rewrite, each card file written whole,
// the state last. Throws SyncRefused, or PlatformFailure (the folder another user's link,
// locked by another program's sync, or a file that cannot be written). Closes the phone book.
SyncResult SyncFolder(Files& files, PhoneBook& book, const SyncRequest& request);

}  // namespace bluefern
