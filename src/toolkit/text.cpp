/*
 * Passes texts on to the framebuffer's PaintText with the font and step that fit, and in the two
 * step functions then moves the caller's position past the text.
 */
#include "toolkit/text.h"

namespace bluefern {

void TextAt(Framebuffer& fb, std::string_view text, Point at, std::optional<Colour> fg,
            std::optional<Colour> bg) {
  fb.PaintText(at, text, {kCellWidth, 0}, GlyphFont::k8x16, fg, bg);
}

void TextAtCell(Framebuffer& fb, std::string_view text, Cell cell, std::optional<Colour> fg,
                std::optional<Colour> bg) {
  TextAt(fb, text, cell.TopLeft(), fg, bg);
}

void TextStep(Framebuffer& fb, std::string_view text, Point& at, Point step, Colour colour) {
  fb.PaintText(at, text, step, GlyphFont::k8x8, colour, kNoColour);
  // Three glyphs from (10, 20) with step (8, 0) leave the position at (34, 20); an empty text does
  // not move it.
  for (std::size_t i = 0; i < text.size(); ++i) at = at + step;
}

void TextStepTall(Framebuffer& fb, std::string_view text, Point& at, Point step, Colour colour) {
  fb.PaintText(at, text, step, GlyphFont::k8x8Tall, colour, kNoColour);
  for (std::size_t i = 0; i < text.size(); ++i) at = at + step;
}

}  // namespace bluefern
