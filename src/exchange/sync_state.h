// What the last sync with each vdir left: for each card file, the hash of its bytes and the
// entries it holds (their identities and the hash of each record), so that the next sync can
// tell what changed on each side since, and which card belongs to which entry. Ownership of a
// card comes from here alone, never from what the card says.
//
// Kept in VEDIROZ.SYN beside the phone book, one section per folder (by its place, links
// resolved), as text: a line "folder PLACE", then for each card "card HASH NAME" and its
// entries "entry UUID HASH", fields parted by a tab.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "store/entry_identity.h"

namespace bluefern {

inline constexpr const char* kSyncStateName = "VEDIROZ.SYN";
inline constexpr const char* kSyncStateScratchName = "tempsyn.tmp";

struct SyncedEntry {
  EntryIdentity id;
  std::uint64_t recordHash = 0;
};

struct SyncedCard {
  std::string name;  // the file's name in the folder
  std::uint64_t cardHash = 0;
  std::vector<SyncedEntry> entries;  // in the order the card's numbers make them
};

using FolderState = std::vector<SyncedCard>;

class SyncStates {
 public:
  // Reads VEDIROZ.SYN beside the phone book; a missing one knows no folder. Lines it cannot
  // read are passed over: the cards they named count as new on both sides, which pairs them
  // again by content.
  explicit SyncStates(Files& files);

  const FolderState& Of(const std::string& place) const;
  void Set(const std::string& place, FolderState state) { folders_[place] = std::move(state); }
  // Replaces VEDIROZ.SYN, crash-safely.
  void Write();

  // Where the file is: beside the file the phone book's name leads to.
  static std::string PathOf(Files& files);

 private:
  Files& files_;
  std::map<std::string, FolderState> folders_;
};

}  // namespace bluefern
