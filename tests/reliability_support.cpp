#include "reliability_support.h"

#include <filesystem>

#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern::testing {

namespace fs = std::filesystem;

namespace {

std::string Bytes(const PhoneRecord& record) {
  return std::string(reinterpret_cast<const char*>(record.Bytes().data()), kRecordBytes);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

std::string Book(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) bytes += Bytes(NumberedEntry(n));
  return bytes;
}

std::string BookWithGap(int count, int p) {
  std::string bytes = Book(count);
  bytes.insert(static_cast<std::size_t>(p - 1) * kRecordBytes, Bytes(BlankRecord));
  return bytes;
}

std::string SampleName() { return FirstNames(Bytes(SampleEntry())).front(); }

void PutImage(const Image& image) {
  fs::remove("VEDIROZ.DAT");
  fs::remove("temp.tmp");
  if (image) WriteText("VEDIROZ.DAT", *image);
}

Image TakeImage() {
  if (!fs::is_regular_file("VEDIROZ.DAT")) return std::nullopt;
  std::vector<std::uint8_t> bytes = ReadBytes("VEDIROZ.DAT");
  return std::string(bytes.begin(), bytes.end());
}

bool OneOf(const Image& image, const std::vector<Image>& allowed) {
  for (const Image& one : allowed) {
    if (one == image) return true;
  }
  return false;
}

std::vector<std::string> FirstNames(const std::string& bytes) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < bytes.size(); at += kRecordBytes) {
    names.push_back(Trimmed(bytes.substr(at, 20)));
  }
  return names;
}

std::string Describe(const Image& image) {
  if (!image) return "none";
  std::string text = std::to_string(image->size()) + " bytes:";
  for (const std::string& name : FirstNames(*image)) text += " '" + name + "'";
  return text;
}

bool ShowsMainScreen(const std::string& shotPath) {
  if (!fs::exists(shotPath)) return false;
  Shot shot(shotPath);
  if (shot.TextAt(90, 402, 8, 15) != "bluefern") return false;
  for (int row = 7; row <= 22; ++row) {
    for (int fg : {0, 7}) {
      if (shot.TextAtCell(row, 29, 7, fg) == "(bottom") return true;
    }
  }
  return false;
}

}  // namespace bluefern::testing
