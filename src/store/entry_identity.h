// The identity of each entry: a UUID that stays with the entry while it is changed, moved by
// an insert or an erase, or sorted, so that a card that other programs keep for it (its UID)
// stays the same card. The 272-byte record has no room for it, so the identities live beside
// the phone book in VEDIROZ.IDS, one for each record in record order, each with a hash of the
// record it belongs to.
//
// Every rewrite of the phone book writes VEDIROZ.IDS, through its own scratch file, once the
// new records are on the disk and before they take the phone book's name; the file holds the
// identities of the new records and those of the records before, so that whichever of the
// two phone books a kill leaves, its identities are there. Should another program change
// VEDIROZ.DAT, the hashes match neither, and the entries are paired again by content
// (PairByContent): the same record gets the same identity, a record changed in place keeps the
// identity of its place, and only a record seen nowhere before gets a new one.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kStore);

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/name_uuid.h"
#include "store/phone_record.h"

namespace bluefern {

inline constexpr const char* kIdentitiesName = "VEDIROZ.IDS";
inline constexpr const char* kIdentitiesScratchName = "tempids.tmp";

struct EntryIdentity {
  UuidBytes uuid{};

  static EntryIdentity New() { return {RandomUuid()}; }
  std::string Text() const { return UuidText(uuid); }
  bool operator==(const EntryIdentity&) const = default;
  auto operator<=>(const EntryIdentity&) const = default;
};

// The hash of a record's 272 bytes as they stand.
std::uint64_t RecordHash(const PhoneRecord& record);

// The identities of the records of a phone book, in record order, with the hash of each record.
struct IdentityTable {
  std::vector<EntryIdentity> ids;
  std::vector<std::uint64_t> hashes;

  std::size_t Size() const { return ids.size(); }
};

// What VEDIROZ.IDS holds: the identities of the phone book as the last change made it, and as
// it was before that change.
struct IdentityFile {
  IdentityTable now;
  IdentityTable before;

  std::string Bytes() const;
  // nullopt for a damaged or foreign file.
  static std::optional<IdentityFile> FromBytes(std::string_view bytes);
};

struct PairingResult {
  IdentityTable table;
  std::size_t kept = 0;   // records whose identity came with them
  std::size_t fresh = 0;  // records that got a new identity
};

// Identities for records (their hashes given) from a table written for other contents: first
// each record takes an identity whose record had the same hash (in record order, so equal
// records keep their order); then, where the file has as many records as the table, a record
// left over takes the identity of its place when that one is left over too; and, when one
// record and one identity are left over (an entry changed, and the program killed before its
// identities were written), they are paired. The rest get new identities.
PairingResult PairByContent(const IdentityTable& old, std::span<const std::uint64_t> hashes);

}  // namespace bluefern
