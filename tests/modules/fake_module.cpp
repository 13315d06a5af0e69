// A module of nothing but the marks the loader reads and one entry, built twice: for the
// program's module interface and for the next one (BLUEFERN_FAKE_INTERFACE_STEP 0 and 1).
#include "platform/modules.h"

extern "C" __attribute__((visibility("default"))) const int bluefern_module_interface =
    bluefern::kModuleInterface + BLUEFERN_FAKE_INTERFACE_STEP;
// The same release as the program: only the interface tells the two apart.
extern "C" __attribute__((visibility("default"))) const char bluefern_module_version[] =
    BLUEFERN_VERSION;
extern "C" __attribute__((visibility("default"))) const int bluefern_fake_entry = 1234;
