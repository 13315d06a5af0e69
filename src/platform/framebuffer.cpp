#include "platform/framebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace bluefern {

Framebuffer::Framebuffer() = default;

void Framebuffer::SetPixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  pixels_[y * kScreenWidth + x] = static_cast<std::uint8_t>(colour & 0x0F);
  ++generation_;
}

void Framebuffer::FillClipped(int left, int top, int right, int bottom, int colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kScreenWidth - 1);
  bottom = std::min(bottom, kScreenHeight - 1);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    std::memset(&pixels_[y * kScreenWidth + left], colour & 0x0F, right - left + 1);
  }
  ++generation_;
}

void Framebuffer::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  if (x1 == x2 || y1 == y2) {
    FillClipped(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), colour);
    return;
  }
  // Bresenham for the slanted case; SetPixel clips each point.
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    SetPixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Framebuffer::DrawBox(int x1, int y1, int x2, int y2, int colour) {
  DrawLine(x1, y1, x2, y1, colour);
  DrawLine(x1, y2, x2, y2, colour);
  DrawLine(x1, y1, x1, y2, colour);
  DrawLine(x2, y1, x2, y2, colour);
}

void Framebuffer::FillBox(int x1, int y1, int x2, int y2, int colour) {
  FillClipped(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), colour);
}

void Framebuffer::Clear(int colour) {
  FillClipped(0, 0, kScreenWidth - 1, kScreenHeight - 1, colour);
}

PixelBlock Framebuffer::SaveRect(int x1, int y1, int x2, int y2) const {
  int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), kScreenWidth - 1);
  int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  PixelBlock block;
  if (left > right || top > bottom) return block;
  block.width = right - left + 1;
  block.height = bottom - top + 1;
  block.pixels.resize(static_cast<std::size_t>(block.width) * block.height);
  for (int row = 0; row < block.height; ++row) {
    std::memcpy(&block.pixels[row * block.width], &pixels_[(top + row) * kScreenWidth + left],
                block.width);
  }
  return block;
}

void Framebuffer::RestoreRect(int x1, int y1, const PixelBlock& block) {
  for (int row = 0; row < block.height; ++row) {
    int y = y1 + row;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int col = 0; col < block.width; ++col) {
      int x = x1 + col;
      if (x < 0 || x >= kScreenWidth) continue;
      pixels_[y * kScreenWidth + x] = block.pixels[row * block.width + col];
    }
  }
  ++generation_;
}

}  // namespace bluefern
