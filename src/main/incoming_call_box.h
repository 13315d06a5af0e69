// The box that says who is calling, over the main screen's list: "Incoming call", who the
// caller is (the entry's name, the network's name, or what the network said instead) and
// the number, with a button to dial the caller back and one to close the box.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <string>

#include "platform/display/framebuffer.h"
#include "toolkit/button.h"

namespace bluefern {

inline constexpr Rect kIncomingCallBox = {70, 170, 540, 330};
extern const Button kDialBackButton;
extern const Button kCloseCallButton;

// The box's lines of text start here: "Incoming call", who, the number.
inline constexpr int kIncomingTextX = 100;
inline constexpr int kIncomingTitleY = 184;
inline constexpr int kIncomingWhoY = 212;
inline constexpr int kIncomingNumberY = 238;

// who and number in code page 437; an empty number draws no number line.
void DrawIncomingCallBox(Framebuffer& fb, const std::string& who, const std::string& number);

}  // namespace bluefern
