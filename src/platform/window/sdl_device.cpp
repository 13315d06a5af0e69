#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/display/button_changes.h"
#include "platform/text/cp437.h"
#include "platform/display/device.h"
#include "platform/display/device_modules.h"
#include "platform/failure.h"
#include "platform/display/framebuffer.h"
#include "platform/modules.h"
#include "platform/display/palette.h"
#include "platform/display/row_set.h"
#include "platform/window/sdl_keys.h"

namespace bluefern {
namespace {

constexpr char kTitle[] = "bluefern Phone Book/Dialer";
// At most one frame per display refresh (60 Hz).
constexpr std::uint64_t kFrameMs = 16;
// Room left around the window for its title bar and borders when picking the scale.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 64;

[[noreturn]] void ThrowNoDisplay() {
  throw PlatformFailure(std::string("no display available (SDL: ") + SDL_GetError() +
                        "); use --headless to run without a window");
}

// SDL falls back to drivers that show nothing (offscreen, dummy). Unless the user picked a
// driver through SDL_VIDEODRIVER, only drivers with a real display may be tried.
void LimitToRealDisplays() {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    // Without a runtime directory there is no Wayland socket, and libwayland says so on
    // stderr.
    if (name == "wayland" && std::getenv("XDG_RUNTIME_DIR") == nullptr) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  if (drivers.empty()) {
    SDL_SetError("no display drivers");
    ThrowNoDisplay();
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// SDL_Init and SDL_Quit as an object, so that a constructor failing half way still quits.
struct SdlVideo {
  SdlVideo() {
    LimitToRealDisplays();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) ThrowNoDisplay();
    // On X11 the window's own pixels go to the server as they are (shared memory), and only
    // the rectangles that changed; by default SDL would put an OpenGL texture in between,
    // which redraws and sends the whole window on every update.
    if (SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr &&
        std::string(SDL_GetCurrentVideoDriver()) == "x11") {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

// The largest whole factor whose window still fits the usable part of the first display.
int FittingScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int byWidth = (usable.w - kDecorationWidth) / kScreenWidth;
  int byHeight = (usable.h - kDecorationHeight) / kScreenHeight;
  return std::max(1, std::min(byWidth, byHeight));
}

// The reading's bit for an SDL button; 0 for the others.
int ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return kLeftButton;
    case SDL_BUTTON_RIGHT:
      return kRightButton;
    case SDL_BUTTON_MIDDLE:
      return kMiddleButton;
    default:
      return 0;
  }
}

int ButtonBits(Uint32 state) {
  int bits = 0;
  if (state & SDL_BUTTON_LMASK) bits |= kLeftButton;
  if (state & SDL_BUTTON_RMASK) bits |= kRightButton;
  if (state & SDL_BUTTON_MMASK) bits |= kMiddleButton;
  return bits;
}

// Writes the screen's rows of run, each pixel as a factor x factor square, into a surface of
// Pixel-sized pixels with the screen's top left corner at (target.x, target.y).
template <typename Pixel>
void ScaleRows(const std::uint8_t* screen, RowSet::Run run, int factor, const SDL_Rect& target,
               const std::array<std::uint32_t, 16>& colours, SDL_Surface* surface) {
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  const std::size_t lineBytes = sizeof(Pixel) * kScreenWidth * factor;
  for (int y = run.first; y <= run.last; ++y) {
    std::uint8_t* first = base + (target.y + y * factor) * surface->pitch;
    Pixel* out = reinterpret_cast<Pixel*>(first) + target.x;
    const std::uint8_t* in = screen + y * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto colour = static_cast<Pixel>(colours[in[x] & 0x0F]);
      for (int k = 0; k < factor; ++k) *out++ = colour;
    }
    for (int k = 1; k < factor; ++k) {
      std::memcpy(first + k * surface->pitch + target.x * sizeof(Pixel),
                  first + target.x * sizeof(Pixel), lineBytes);
    }
  }
}

class SdlDevice : public Device {
 public:
  explicit SdlDevice(const WindowOptions& options);
  ~SdlDevice() override = default;

  void Present(Framebuffer& screen) override;
  std::string NextKey() override;
  bool HasPointer() const override { return true; }
  PointerReading Pointer() override;
  void ShowPointer(bool shown) override;
  void WaitForInput(int maxMs) override;
  bool CloseRequested() override;

 private:
  SDL_Surface* Surface();
  void Pump();
  void Handle(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);
  // Writes the screen's rows of run into the surface, scaled into target.
  void Draw(const std::uint8_t* screen, RowSet::Run run, const SDL_Rect& target,
            SDL_Surface* surface);
  SDL_Rect ScreenRect(int outputWidth, int outputHeight) const;
  void ShowAgain();
  void ToggleFullscreen();
  void EnterFullscreen();
  void LeaveFullscreen();

  // Declared first so that it is destroyed last, after everything SDL made.
  SdlVideo video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  // The window's surface as last drawn into (SDL makes a new one when the window's size
  // changes) and the palette in its pixel format.
  SDL_Surface* surface_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  std::array<std::uint32_t, 16> colours_{};

  std::deque<std::string> keys_;
  char ctrlLetter_ = 0;  // the letter of the last Ctrl+letter press, until the next press
  bool closeRequested_ = false;

  // Presses and releases not yet reported (in window coordinates), and the buttons last
  // reported. Invariant: with no change waiting, buttons_ is what SDL says is held.
  ButtonChanges buttonChanges_;
  int buttons_ = 0;

  // The window's place and size before full screen, to go back to.
  SDL_Rect windowed_{};
  bool coveredByHand_ = false;  // full screen made by moving the window, not by a manager

  // The window does not hold the whole current screen (none shown yet, a new surface, a new
  // size): the next frame goes up whole.
  bool wholeFrameDue_ = true;
  bool framePresented_ = false;
  std::uint64_t lastPresentMs_ = 0;
  bool framePending_ = false;  // a changed frame was held back by the frame rate limit
};

SdlDevice::SdlDevice(const WindowOptions& options) {
  // A desktop program: let a compositor keep working while the window is in front.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

  int scale = options.scale > 0 ? options.scale : FittingScale();
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kScreenWidth * scale, kScreenHeight * scale, flags));
  if (!window_) ThrowNoDisplay();
  SDL_SetWindowMinimumSize(window_.get(), kScreenWidth, kScreenHeight);
  if (options.fullscreen) EnterFullscreen();

  // Black until the first frame.
  SDL_Surface* surface = Surface();
  if (surface == nullptr) {
    throw PlatformFailure(std::string("cannot draw into the window (SDL: ") + SDL_GetError() +
                          "); use --headless to run without a window");
  }
  int bytes = surface->format->BytesPerPixel;
  if (bytes != 1 && bytes != 2 && bytes != 4) {
    throw PlatformFailure("the display's pixels of " + std::to_string(bytes) +
                          " bytes cannot be drawn; use --headless to run without a window");
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_.get());
  SDL_StartTextInput();
}

// The window's surface, null when SDL cannot give one. A surface other than the last one, or
// of another size, holds nothing of the screen yet.
SDL_Surface* SdlDevice::Surface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr) return nullptr;
  if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
      colours_[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
    }
    wholeFrameDue_ = true;
  }
  return surface;
}

// Only the rows that changed go to the window, so that a blinking cursor costs its two rows,
// not a whole frame.
void SdlDevice::Present(Framebuffer& screen) {
  SDL_Surface* surface = Surface();
  if (surface == nullptr) return;
  if (!wholeFrameDue_ && !screen.HasChangedRows()) return;
  std::uint64_t now = SDL_GetTicks64();
  if (framePresented_ && now - lastPresentMs_ < kFrameMs) {
    framePending_ = true;
    return;
  }
  RowSet rows = screen.TakeChangedRows();
  SDL_Rect target = ScreenRect(surface->w, surface->h);
  int factor = target.w / kScreenWidth;
  std::vector<RowSet::Run> runs = rows.Runs();
  std::vector<SDL_Rect> changed;
  if (wholeFrameDue_) {
    // The bars around the scaled screen stay black.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    runs = {{0, kScreenHeight - 1}};
    changed.push_back({0, 0, surface->w, surface->h});
  } else {
    for (RowSet::Run run : runs) {
      changed.push_back(
          {target.x, target.y + run.first * factor, target.w, (run.last - run.first + 1) * factor});
    }
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  for (RowSet::Run run : runs) Draw(screen.Data(), run, target, surface);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurfaceRects(window_.get(), changed.data(), static_cast<int>(changed.size()));
  wholeFrameDue_ = false;
  framePresented_ = true;
  lastPresentMs_ = now;
  framePending_ = false;
}

void SdlDevice::Draw(const std::uint8_t* screen, RowSet::Run run, const SDL_Rect& target,
                     SDL_Surface* surface) {
  int factor = target.w / kScreenWidth;
  switch (surface->format->BytesPerPixel) {
    case 4:
      ScaleRows<std::uint32_t>(screen, run, factor, target, colours_, surface);
      break;
    case 2:
      ScaleRows<std::uint16_t>(screen, run, factor, target, colours_, surface);
      break;
    default:  // 1, as the constructor checked
      ScaleRows<std::uint8_t>(screen, run, factor, target, colours_, surface);
      break;
  }
}

// What the window showed, shown again (it was covered, or restored); the next frame brings
// what changed meanwhile.
void SdlDevice::ShowAgain() {
  if (Surface() != nullptr && !wholeFrameDue_) SDL_UpdateWindowSurface(window_.get());
}

// Where the screen goes in a drawable of the given size: centred at the largest whole factor
// that fits (at least 1), the rest left as black bars.
SDL_Rect SdlDevice::ScreenRect(int outputWidth, int outputHeight) const {
  int factor = std::max(1, std::min(outputWidth / kScreenWidth, outputHeight / kScreenHeight));
  int width = kScreenWidth * factor;
  int height = kScreenHeight * factor;
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

void SdlDevice::ToggleFullscreen() {
  if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0) {
    LeaveFullscreen();
  } else {
    EnterFullscreen();
  }
  wholeFrameDue_ = true;
}

void SdlDevice::EnterFullscreen() {
  SDL_Window* window = window_.get();
  SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
  // A window manager that frames the window also acts on the full-screen request. Without
  // one nobody does, yet SDL takes the window to be as large as the display; so then the
  // window is first made to cover the display by itself.
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  bool framed = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
                (top | left | bottom | right) != 0;
  SDL_Rect display{};
  int index = SDL_GetWindowDisplayIndex(window);
  coveredByHand_ = !framed && SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) == 0;
  if (coveredByHand_) {
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
  }
  SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlDevice::LeaveFullscreen() {
  SDL_Window* window = window_.get();
  SDL_SetWindowFullscreen(window, 0);
  // Even when SDL believes the size unchanged: without a window manager its belief is the
  // display's size, not the window's. A window manager puts the window back in its place.
  SDL_SetWindowSize(window, windowed_.w, windowed_.h);
  if (coveredByHand_) {
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    SDL_SetWindowBordered(window, SDL_TRUE);
  }
}

void SdlDevice::Pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
}

void SdlDevice::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          ShowAgain();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          wholeFrameDue_ = true;  // a new surface, drawn whole at the next wait point
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (int bit = ButtonBit(event.button.button); bit != 0) {
        buttonChanges_.Push(bit, event.type == SDL_MOUSEBUTTONDOWN, event.button.x,
                            event.button.y);
      }
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      break;
    default:
      break;
  }
}

void SdlDevice::HandleKeyDown(const SDL_KeyboardEvent& key) {
  KeyDownMeaning meaning = TranslateKeyDown(key.keysym.sym, key.keysym.mod);
  ctrlLetter_ = meaning.ctrlLetter;
  if (meaning.toggleFullscreen) {
    // Holding the keys down would otherwise flip the window back and forth.
    if (!key.repeat) ToggleFullscreen();
    return;
  }
  if (!meaning.key.empty()) keys_.push_back(meaning.key);
}

void SdlDevice::HandleText(const char* text) {
  // A Ctrl+letter press already gave its control character; its letter is not typed too.
  if (ctrlLetter_ != 0 && text[1] == '\0' &&
      (text[0] == ctrlLetter_ || text[0] == ctrlLetter_ - 'a' + 'A')) {
    ctrlLetter_ = 0;
    return;
  }
  for (char code : Cp437().Encode(text)) keys_.push_back(std::string(1, code));
}

std::string SdlDevice::NextKey() {
  Pump();
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

PointerReading SdlDevice::Pointer() {
  Pump();
  int windowX = 0;
  int windowY = 0;
  Uint32 state = SDL_GetMouseState(&windowX, &windowY);
  if (buttonChanges_.Empty()) {
    buttons_ = ButtonBits(state);
  } else {
    buttonChanges_.Take(buttons_, windowX, windowY);
  }

  // Through the same rectangle as Present, from window points to surface pixels first.
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
  int outputWidth = windowWidth;
  int outputHeight = windowHeight;
  if (SDL_Surface* surface = Surface()) {
    outputWidth = surface->w;
    outputHeight = surface->h;
  }
  double pixelX = windowWidth > 0 ? windowX * double(outputWidth) / windowWidth : windowX;
  double pixelY = windowHeight > 0 ? windowY * double(outputHeight) / windowHeight : windowY;
  SDL_Rect target = ScreenRect(outputWidth, outputHeight);
  double x = (pixelX - target.x) * kScreenWidth / target.w;
  double y = (pixelY - target.y) * kScreenHeight / target.h;

  PointerReading reading;
  reading.at = {std::clamp(static_cast<int>(std::floor(x)), 0, kScreenWidth - 1),
                std::clamp(static_cast<int>(std::floor(y)), 0, kScreenHeight - 1)};
  reading.buttons = buttons_;
  return reading;
}

void SdlDevice::ShowPointer(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void SdlDevice::WaitForInput(int maxMs) {
  Pump();
  if (!keys_.empty() || closeRequested_ || maxMs <= 0) return;
  if (framePending_) {
    // Wake in time for the held-back frame: the caller presents at its next wait point.
    std::uint64_t since = SDL_GetTicks64() - lastPresentMs_;
    if (since >= kFrameMs) return;
    maxMs = std::min(maxMs, static_cast<int>(kFrameMs - since));
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, maxMs)) {
    Handle(event);
    Pump();
  }
}

bool SdlDevice::CloseRequested() {
  Pump();
  return closeRequested_;
}

}  // namespace

}  // namespace bluefern

// The module's entry points (platform/device_modules.h, platform/modules.h); the only symbols
// it exports.
BLUEFERN_MODULE_VERSION_TEXT

extern "C" __attribute__((visibility("default"))) bluefern::Device* bluefern_open_window(
    const bluefern::WindowOptions& options, std::string& problem) {
  try {
    return new bluefern::SdlDevice(options);
  } catch (const bluefern::PlatformFailure& failure) {
    problem = failure.what();
    return nullptr;
  }
}

static_assert(std::is_same_v<decltype(bluefern_open_window),
                             bluefern::OpenDeviceEntry<bluefern::WindowOptions>>);
