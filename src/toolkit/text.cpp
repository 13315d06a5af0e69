#include "toolkit/text.h"

namespace bluefern {

void TextAt(Framebuffer& fb, std::string_view text, int x, int y, int fg, int bg) {
  fb.DrawText(text, x, y, kCellWidth, 0, GlyphFont::k8x16, fg, bg);
}

void TextAtCell(Framebuffer& fb, std::string_view text, int row, int col, int fg, int bg) {
  TextAt(fb, text, kCellWidth * (col - 1), kCellHeight * (row - 1), fg, bg);
}

void TextStep(Framebuffer& fb, std::string_view text, int& x, int& y, int dx, int dy, int colour) {
  fb.DrawText(text, x, y, dx, dy, GlyphFont::k8x8, colour, kNoColour);
  x += dx * static_cast<int>(text.size());
  y += dy * static_cast<int>(text.size());
}

void TextStepTall(Framebuffer& fb, std::string_view text, int& x, int& y, int dx, int dy,
                  int colour) {
  fb.DrawText(text, x, y, dx, dy, GlyphFont::k8x8Tall, colour, kNoColour);
  x += dx * static_cast<int>(text.size());
  y += dy * static_cast<int>(text.size());
}

}  // namespace bluefern
