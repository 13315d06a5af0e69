/*
 * Finds out whether a terminal can show images, then paints the screen there as images.
 * AskPixelProtocol sends both queries together and gathers replies until the device attributes are
 * complete or time runs out; ReadPixelAnswers picks the protocol from them, and MakePixelWriter
 * makes a writer for it. The writer compares each frame with its copy of the last one and sends
 * the runs of changed text rows through chafa.
 */
#include "platform/terminal/terminal_pixels.h"

#include <chafa.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/palette.h"
#include "platform/terminal/terminfo.h"
#include "platform/display/text_record.h"

namespace bluefern {
namespace {

// The kitty graphics protocol's query: a one-pixel image that is only checked, never shown.
// A terminal without the protocol ignores it.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// Primary device attributes: every terminal answers, so the answer ends the waiting.
constexpr std::string_view kAttributesQuery = "\x1b[c";

// write may take only part of the bytes, so the rest goes round again, and an interrupting signal
// counts as no failure. On false, some of the bytes may already be out.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The device attributes answer, ESC [ ? a ; b ; ... c, complete in the bytes.
std::string_view AttributesAnswer(std::string_view answers) {
  // Only the part between the introducer and the c is returned: ESC [ ? 62;4 c gives 62;4. An
  // empty view makes AskPixelProtocol read on, so an answer cut off before its c is not judged
  // early.
  std::size_t start = answers.find("\x1b[?");
  if (start == std::string_view::npos) return {};
  std::size_t end = answers.find('c', start);
  if (end == std::string_view::npos) return {};
  return answers.substr(start + 3, end - start - 3);
}

class ChafaPixelWriter : public PixelWriter {
 public:
  ChafaPixelWriter(int outFd, PixelProtocol protocol) : fd_(outFd), protocol_(protocol) {
    ChafaTermDb* db = chafa_term_db_get_default();
    // The fallback info holds chafa's built-in control sequences, so encoding does not depend on
    // the terminal's name. The reference belongs to this writer until the destructor gives it
    // back.
    terminal_ = chafa_term_db_get_fallback_info(db);
  }
  ~ChafaPixelWriter() override { chafa_term_info_unref(terminal_); }

  void Send(const Framebuffer& screen, bool whole) override {
    const std::uint8_t* pixels = screen.Data();
    int row = 0;
    while (row < kTextRows) {
      if (!whole && !RowChanged(pixels, row)) {
        ++row;
        continue;
      }
      // The run grows while the next row has changed too: with rows 3, 4, 5 and 9 changed, one
      // image covers 3 to 5 and another 9. With whole set, a single run takes in all 30 rows.
      int last = row;
      while (last + 1 < kTextRows && (whole || RowChanged(pixels, last + 1))) ++last;
      SendRows(pixels, row, last);
      row = last + 1;
    }
    // Stored only after the loop, because RowChanged needs the previous frame until the last run
    // is out.
    sent_.assign(pixels, pixels + kScreenWidth * kScreenHeight);
  }

 private:
  bool RowChanged(const std::uint8_t* pixels, int row) const {
    // Before the first frame there is nothing to compare with, so the row counts as changed.
    if (sent_.empty()) return true;
    const std::size_t from = static_cast<std::size_t>(row) * kCellPixelHeight * kScreenWidth;
    const std::size_t count = static_cast<std::size_t>(kCellPixelHeight) * kScreenWidth;
    return !std::equal(pixels + from, pixels + from + count, sent_.begin() + from);
  }

  void SendRows(const std::uint8_t* pixels, int first, int last) {
    const int height = (last - first + 1) * kCellPixelHeight;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kScreenWidth) * height * 3);
    const std::uint8_t* from = pixels + first * kCellPixelHeight * kScreenWidth;
    for (int i = 0; i < kScreenWidth * height; ++i) {
      // The mask keeps the index within the 16 colours whatever the upper four bits hold.
      const Rgb& c = kPalette[from[i] & 0x0F];
      rgb[3 * i] = c.r;
      rgb[3 * i + 1] = c.g;
      rgb[3 * i + 2] = c.b;
    }
    // The terminal's own cell size, where it tells it; the image then fills the same cells as
    // the characters would, scaled to them.
    int cellWidth = kCellPixelWidth, cellHeight = kCellPixelHeight;
    winsize size{};
    // A terminal may report its size in pixels as 0; the 8 x 16 cell then stands. A width of 1600
    // pixels over 160 columns gives cells 10 wide.
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_col > 0) {
      cellWidth = size.ws_xpixel / size.ws_col;
      cellHeight = size.ws_ypixel / size.ws_row;
    }
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    // The canvas is measured in cells, the pixels given to it in screen pixels: rows 3 to 5 are 3
    // cells high and 48 pixel lines.
    chafa_canvas_config_set_geometry(config, kTextColumns, last - first + 1);
    chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_pixel_mode(config, protocol_ == PixelProtocol::kKitty
                                                   ? CHAFA_PIXEL_MODE_KITTY
                                                   : CHAFA_PIXEL_MODE_SIXELS);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), kScreenWidth, height,
                                 kScreenWidth * 3);
    GString* image = chafa_canvas_print(canvas, terminal_);
    // The image starts at the first cell of its row (the terminal's own cursor motion).
    std::string out = TerminfoString("cup", first, 0).value_or("");
    // Cursor motion and image go out as one string, so the image is placed by the motion just
    // before it.
    out.append(image->str, image->len);
    WriteAll(fd_, out);
    g_string_free(image, TRUE);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
  }

  int fd_;
  PixelProtocol protocol_;
  ChafaTermInfo* terminal_;
  std::vector<std::uint8_t> sent_;  // the pixels last sent
};

}  // namespace

PixelProtocol ReadPixelAnswers(std::string_view answers) {
  if (answers.find("\x1b_Gi=31;OK") != std::string_view::npos) return PixelProtocol::kKitty;
  std::string_view attributes = AttributesAnswer(answers);
  std::size_t at = 0;
  while (at <= attributes.size()) {
    std::size_t end = attributes.find(';', at);
    if (end == std::string_view::npos) end = attributes.size();
    // Whole fields are compared, so 62;4;22 means sixel while the 4 inside 64 does not.
    if (attributes.substr(at, end - at) == "4") return PixelProtocol::kSixel;
    at = end + 1;
  }
  return PixelProtocol::kNone;
}

PixelProtocol AskPixelProtocol(int inFd, int outFd, int timeoutMs) {
  if (!WriteAll(outFd, std::string(kKittyQuery) + std::string(kAttributesQuery))) {
    return PixelProtocol::kNone;
  }
  std::string answers;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The attributes were asked for last, so a terminal that answers in order has already
  // acknowledged the kitty query when they arrive.
  while (AttributesAnswer(answers).empty()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    pollfd ready{inFd, POLLIN, 0};
    // The deadline is fixed before the loop and each poll gets only what is left of it, so replies
    // trickling in cannot stretch the wait.
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    char buffer[256];
    ssize_t n = read(inFd, buffer, sizeof buffer);
    if (n <= 0) break;
    answers.append(buffer, static_cast<std::size_t>(n));
  }
  return ReadPixelAnswers(answers);
}

std::unique_ptr<PixelWriter> MakePixelWriter(int outFd, PixelProtocol protocol) {
  if (protocol == PixelProtocol::kNone) return nullptr;
  return std::make_unique<ChafaPixelWriter>(outFd, protocol);
}

}  // namespace bluefern
