/*
 * Turns identity tables into the bytes of a small binary file and back, and pairs old identities
 * with records whose contents have changed. Writing sizes the buffer first, then moves one pointer
 * through it; reading moves an offset the same way and rejects bytes that do not fit exactly. In
 * each table ids and hashes run in parallel: index i in both belongs to one record.
 */
#include "store/entry_identity.h"

#include <cstring>
#include <unordered_map>

#include "platform/files/content_hash.h"

namespace bluefern {
namespace {

// "BFIDS", a version byte, two reserved; then two tables (now, before), each its count (32
// bits), four reserved bytes, and for each record its UUID and its hash (64 bits, least
// significant byte first).
constexpr char kMagic[] = {'B', 'F', 'I', 'D', 'S', '2', 0, 0};
constexpr std::size_t kRowBytes = 24;

// Least significant byte first, at out, which moves past them.
void PutLittle(char*& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *out++ = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetLittle(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    // Without the cast a byte of 0x80 or more could be sign-extended and overwrite the higher
    // bits.
    value = value << 8 | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

}  // namespace

std::uint64_t RecordHash(const PhoneRecord& record) { return ContentHash(record.Bytes()); }

namespace {

void PutTable(char*& out, const IdentityTable& table) {
  PutLittle(out, table.ids.size(), 4);
  PutLittle(out, 0, 4);
  for (std::size_t i = 0; i < table.ids.size(); ++i) {
    std::memcpy(out, table.ids[i].uuid.data(), table.ids[i].uuid.size());
    out += table.ids[i].uuid.size();
    PutLittle(out, table.hashes[i], 8);
  }
}

// The table at offset at, which moves past it; nullopt when the bytes end too soon.
std::optional<IdentityTable> GetTable(std::string_view bytes, std::size_t& at) {
  if (bytes.size() - at < 8) return std::nullopt;
  const std::uint64_t count = GetLittle(bytes, at, 4);
  at += 8;
  // Checked before the resize, so a damaged count cannot ask for more rows than the bytes hold.
  if ((bytes.size() - at) / kRowBytes < count) return std::nullopt;
  IdentityTable table;
  table.ids.resize(count);
  table.hashes.resize(count);
  for (std::size_t i = 0; i < count; ++i, at += kRowBytes) {
    std::memcpy(table.ids[i].uuid.data(), bytes.data() + at, 16);
    table.hashes[i] = GetLittle(bytes, at + 16, 8);
  }
  return table;
}

}  // namespace

std::string IdentityFile::Bytes() const {
  // The 16 are two table heads of 8 bytes: 3 rows now and 2 before give 8 + 16 + 120 = 144 bytes.
  // PutTable does no bounds check and relies on this size.
  std::string bytes(sizeof kMagic + 16 + kRowBytes * (now.Size() + before.Size()), '\0');
  char* out = bytes.data();
  std::memcpy(out, kMagic, sizeof kMagic);
  out += sizeof kMagic;
  PutTable(out, now);
  PutTable(out, before);
  return bytes;
}

std::optional<IdentityFile> IdentityFile::FromBytes(std::string_view bytes) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    return std::nullopt;
  }
  std::size_t at = sizeof kMagic;
  std::optional<IdentityTable> now = GetTable(bytes, at);
  std::optional<IdentityTable> before = now ? GetTable(bytes, at) : std::nullopt;
  // Bytes left over after the second table also make the file invalid.
  if (!before || at != bytes.size()) return std::nullopt;
  return IdentityFile{std::move(*now), std::move(*before)};
}

PairingResult PairByContent(const IdentityTable& old, std::span<const std::uint64_t> hashes) {
  PairingResult result;
  const std::size_t n = hashes.size();
  std::vector<std::optional<EntryIdentity>> given(n);
  std::vector<bool> used(old.Size(), false);
  // Identities by the hash of their record, each list in record order, taken from the front.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> byHash;
  // Filled from the last record down, so back() is the earliest one: old hashes A, B, A give A the
  // list 2, 0, and the first new A takes identity 0.
  for (std::size_t i = old.Size(); i-- > 0;) byHash[old.hashes[i]].push_back(i);
  for (std::size_t i = 0; i < n; ++i) {
    auto it = byHash.find(hashes[i]);
    if (it == byHash.end() || it->second.empty()) continue;
    std::size_t from = it->second.back();
    it->second.pop_back();
    given[i] = old.ids[from];
    used[from] = true;
  }
  // With equal counts a place means the same in both: old A, B, C against A, X, C gives X the
  // identity of B.
  if (n == old.Size()) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!given[i] && !used[i]) {
        given[i] = old.ids[i];
        used[i] = true;
      }
    }
  }
  std::vector<std::size_t> leftRecords, leftIds;
  for (std::size_t i = 0; i < n; ++i) {
    if (!given[i]) leftRecords.push_back(i);
  }
  for (std::size_t i = 0; i < old.Size(); ++i) {
    if (!used[i]) leftIds.push_back(i);
  }
  // Catches a record both changed and moved: old A, B, C against X, A, B leaves X and the identity
  // of C.
  if (leftRecords.size() == 1 && leftIds.size() == 1) given[leftRecords[0]] = old.ids[leftIds[0]];
  result.table.ids.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (given[i]) {
      ++result.kept;
      result.table.ids.push_back(*given[i]);
    } else {
      ++result.fresh;
      result.table.ids.push_back(EntryIdentity::New());
    }
  }
  result.table.hashes.assign(hashes.begin(), hashes.end());
  return result;
}

}  // namespace bluefern
