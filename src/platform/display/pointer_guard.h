// Scoped pointer levels. The program draws with the pointer hidden and waits for input with
// it shown; a guard moves the level for the scope it lives in, and its destructor puts back
// the level it found, on every way out (return, exception, a request to quit), so that no
// hide can lose its show:
//
//   { PointerShown shown(platform); key = WaitForKey(); }  // shown while waiting
//   { PointerHidden hidden(platform); DrawButton(...); }   // hidden while drawing
//
// Platform::Idle checks at every wait for input that the level is back at the top.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include "platform/platform.h"

namespace bluefern {

// Puts the pointer level back as it found it, when its scope ends or at End(), whichever
// comes first. The base of the two guards below.
class PointerLevelGuard {
 public:
  PointerLevelGuard(const PointerLevelGuard&) = delete;
  PointerLevelGuard& operator=(const PointerLevelGuard&) = delete;

  // Puts the level back now, before the scope ends (the drawing after a wait, say).
  void End() {
    if (ended_) return;
    ended_ = true;
    platform_.RestorePointerLevel(level_);
  }

 protected:
  explicit PointerLevelGuard(Platform& platform)
      : platform_(platform), level_(platform.PointerLevel()) {}
  ~PointerLevelGuard() { End(); }

 private:
  Platform& platform_;
  int level_;
  bool ended_ = false;
};

// MouseHide for the scope: around drawing where the pointer may be showing.
class PointerHidden : public PointerLevelGuard {
 public:
  explicit PointerHidden(Platform& platform) : PointerLevelGuard(platform) { platform.MouseHide(); }
};

// MouseShow for the scope: around a wait for input.
class PointerShown : public PointerLevelGuard {
 public:
  explicit PointerShown(Platform& platform) : PointerLevelGuard(platform) { platform.MouseShow(); }
};

}  // namespace bluefern
