#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

#include "platform/button_changes.h"
#include "platform/cp437.h"
#include "platform/device.h"
#include "platform/failure.h"
#include "platform/framebuffer.h"
#include "platform/palette.h"
#include "platform/sdl_keys.h"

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
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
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
  bool CreateTexture();
  void Pump();
  void Handle(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);
  void Upload(Framebuffer& screen);
  SDL_Rect ScreenRect(int outputWidth, int outputHeight) const;
  void Render();
  void ToggleFullscreen();
  void EnterFullscreen();
  void LeaveFullscreen();

  // Declared first so that it is destroyed last, after everything SDL made.
  SdlVideo video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
  std::array<std::uint32_t, 16> argb_{};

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

  bool framePresented_ = false;  // the texture holds a frame
  std::uint64_t lastPresentMs_ = 0;
  bool framePending_ = false;  // a changed frame was held back by the frame rate limit
};

SdlDevice::SdlDevice(const WindowOptions& options) {
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    argb_[i] = 0xFF000000u | std::uint32_t{kPalette[i].r} << 16 |
               std::uint32_t{kPalette[i].g} << 8 | kPalette[i].b;
  }
  // A desktop program: let a compositor keep working while the window is in front.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Whole pixels, no smoothing.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

  int scale = options.scale > 0 ? options.scale : FittingScale();
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kScreenWidth * scale, kScreenHeight * scale, flags));
  if (!window_) ThrowNoDisplay();
  SDL_SetWindowMinimumSize(window_.get(), kScreenWidth, kScreenHeight);

  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_) ThrowNoDisplay();
  if (!CreateTexture()) ThrowNoDisplay();
  if (options.fullscreen) EnterFullscreen();

  SDL_StartTextInput();
  Render();
}

bool SdlDevice::CreateTexture() {
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight));
  framePresented_ = false;
  return texture_ != nullptr;
}

void SdlDevice::Present(Framebuffer& screen) {
  bool changed = !framePresented_ || screen.HasChangedRows();
  if (!changed) return;
  std::uint64_t now = SDL_GetTicks64();
  if (framePresented_ && now - lastPresentMs_ < kFrameMs) {
    framePending_ = true;
    return;
  }
  Upload(screen);
  Render();
  lastPresentMs_ = now;
  framePending_ = false;
}

// The whole frame goes up, whichever rows changed; taking them says the texture is current.
void SdlDevice::Upload(Framebuffer& screen) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) return;
  screen.TakeChangedRows();
  const std::uint8_t* source = screen.Data();
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < kScreenWidth; ++x) row[x] = argb_[*source++ & 0x0F];
  }
  SDL_UnlockTexture(texture_.get());
  framePresented_ = true;
}

// Where the screen goes in a drawable of the given size: centred at the largest whole factor
// that fits (at least 1), the rest left as black bars.
SDL_Rect SdlDevice::ScreenRect(int outputWidth, int outputHeight) const {
  int factor = std::max(1, std::min(outputWidth / kScreenWidth, outputHeight / kScreenHeight));
  int width = kScreenWidth * factor;
  int height = kScreenHeight * factor;
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

void SdlDevice::Render() {
  // The drawable's own size, not the size asked for: a window manager may have given the
  // window another one, or none may have acted on a request at all.
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &outputWidth, &outputHeight);
  SDL_Rect target = ScreenRect(outputWidth, outputHeight);
  SDL_RenderSetViewport(renderer_.get(), nullptr);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());  // the bars around the scaled screen stay black
  if (framePresented_) SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
  SDL_RenderPresent(renderer_.get());
}

void SdlDevice::ToggleFullscreen() {
  if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0) {
    LeaveFullscreen();
  } else {
    EnterFullscreen();
  }
  Render();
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
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          Render();  // the texture still holds the last frame
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Textures are gone with the device; the next Present uploads the frame again.
      CreateTexture();
      Render();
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

  // Through the same rectangle as Render, from window points to drawable pixels first.
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &outputWidth, &outputHeight);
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

std::unique_ptr<Device> MakeSdlDevice(const WindowOptions& options) {
  return std::make_unique<SdlDevice>(options);
}

}  // namespace bluefern
