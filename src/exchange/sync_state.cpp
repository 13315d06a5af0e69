/*
 * Loads the sync state into a map from folder place to cards when constructed, and turns that map
 * back into text on Write. Lookups and changes in between touch memory only, so a changed state
 * lasts only once Write has run. Reading leans on line order: a card belongs to the folder line
 * above it, an entry to the card line above it.
 */
#include "exchange/sync_state.h"

#include "platform/files/content_hash.h"
#include "platform/files/link_trust.h"
#include "store/phone_book.h"

namespace bluefern {
namespace {

constexpr const char* kFirstLine = "bluefern sync state 1";

// Keeps empty fields, so "card\t\tx" gives three; after the last tab the count passed to substr is
// oversized and is cut to the line's end.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

std::string SyncStates::PathOf(Files& files) {
  return files.ScratchPathFor(kPhoneBookName, kSyncStateName);
}

SyncStates::SyncStates(Files& files) : files_(files) {
  const std::string path = PathOf(files_);
  RefuseForeignLinks(path);
  if (!files_.IsFileOrFail(path)) return;
  std::vector<std::string> lines = files_.ReadLines(path);
  // Another first line leaves the map empty, and the next Write then replaces that file whole.
  if (lines.empty() || lines[0] != kFirstLine) return;
  FolderState* folder = nullptr;
  SyncedCard* card = nullptr;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f = Fields(lines[i]);
    if (f.size() == 2 && f[0] == "folder") {
      folder = &folders_[f[1]];
      card = nullptr;
    } else if (f.size() == 3 && f[0] == "card" && folder != nullptr) {
      SyncedCard read;
      read.name = f[2];
      // A bad hash leaves card null, so the entry lines below it are skipped too, not added to the
      // card before.
      card = ParseHashText(f[1], read.cardHash) ? &folder->emplace_back(std::move(read)) : nullptr;
    } else if (f.size() == 3 && f[0] == "entry" && card != nullptr) {
      std::optional<UuidBytes> id = ParseUuid(f[1]);
      SyncedEntry entry;
      if (id && ParseHashText(f[2], entry.recordHash)) {
        entry.id.uuid = *id;
        card->entries.push_back(entry);
      }
    }
  }
}

const FolderState& SyncStates::Of(const std::string& place) const {
  // Static, so the reference returned for an unknown place stays valid.
  static const FolderState kNone;
  auto it = folders_.find(place);
  return it == folders_.end() ? kNone : it->second;
}

void SyncStates::Write() {
  std::string text = std::string(kFirstLine) + "\n";
  for (const auto& [place, cards] : folders_) {
    // An emptied folder gets no section; Of gives the same empty state for it after a reload.
    if (cards.empty()) continue;
    text += "folder\t" + place + "\n";
    for (const SyncedCard& card : cards) {
      text += "card\t" + HashText(card.cardHash) + "\t" + card.name + "\n";
      for (const SyncedEntry& entry : card.entries) {
        text += "entry\t" + entry.id.Text() + "\t" + HashText(entry.recordHash) + "\n";
      }
    }
  }
  const std::string path = PathOf(files_);
  RefuseForeignLinks(path);
  files_.WriteWhole(path, text, kSyncStateScratchName);
}

}  // namespace bluefern
