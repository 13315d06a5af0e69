#include <memory>

#include "platform/display/device.h"

namespace bluefern {
namespace {

// Keeps no window: the framebuffer itself is the screen, and input comes only from a script.
class HeadlessDevice : public Device {
 public:
  explicit HeadlessDevice(bool pointerPresent) : pointerPresent_(pointerPresent) {}
  void Present(Framebuffer&) override {}
  std::string NextKey() override { return ""; }
  bool HasPointer() const override { return pointerPresent_; }
  PointerReading Pointer() override { return {}; }
  void ShowPointer(bool) override {}
  void WaitForInput(int) override {}
  bool CloseRequested() override { return false; }

 private:
  bool pointerPresent_;
};

}  // namespace

std::unique_ptr<Device> MakeHeadlessDevice(bool pointerPresent) {
  return std::make_unique<HeadlessDevice>(pointerPresent);
}

}  // namespace bluefern
