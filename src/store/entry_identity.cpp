#include "store/entry_identity.h"

#include <cstring>
#include <unordered_map>

#include "platform/content_hash.h"

namespace bluefern {
namespace {

// "BFIDS", a version byte, two reserved, the count (32 bits), four reserved; then for each
// record its UUID and its hash (64 bits, least significant byte first).
constexpr char kMagic[] = {'B', 'F', 'I', 'D', 'S', '1', 0, 0};
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kRowBytes = 24;

void PutLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetLittle(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

}  // namespace

std::uint64_t RecordHash(const PhoneRecord& record) { return ContentHash(record.Bytes()); }

std::string IdentityTable::Bytes() const {
  std::string out(kMagic, sizeof kMagic);
  PutLittle(out, ids.size(), 4);
  PutLittle(out, 0, 4);
  out.reserve(kHeaderBytes + kRowBytes * ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    out.append(reinterpret_cast<const char*>(ids[i].uuid.data()), ids[i].uuid.size());
    PutLittle(out, hashes[i], 8);
  }
  return out;
}

std::optional<IdentityTable> IdentityTable::FromBytes(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    return std::nullopt;
  }
  const std::uint64_t count = GetLittle(bytes, 8, 4);
  if (bytes.size() != kHeaderBytes + kRowBytes * count) return std::nullopt;
  IdentityTable table;
  table.ids.resize(count);
  table.hashes.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderBytes + kRowBytes * i;
    std::memcpy(table.ids[i].uuid.data(), bytes.data() + at, 16);
    table.hashes[i] = GetLittle(bytes, at + 16, 8);
  }
  return table;
}

PairingResult PairByContent(const IdentityTable& old, std::span<const std::uint64_t> hashes) {
  PairingResult result;
  const std::size_t n = hashes.size();
  std::vector<std::optional<EntryIdentity>> given(n);
  std::vector<bool> used(old.Size(), false);
  // Identities by the hash of their record, each list in record order, taken from the front.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> byHash;
  for (std::size_t i = old.Size(); i-- > 0;) byHash[old.hashes[i]].push_back(i);
  for (std::size_t i = 0; i < n; ++i) {
    auto it = byHash.find(hashes[i]);
    if (it == byHash.end() || it->second.empty()) continue;
    std::size_t from = it->second.back();
    it->second.pop_back();
    given[i] = old.ids[from];
    used[from] = true;
  }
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
