// The loader of the program's modules (platform/modules.h) with small modules of its own,
// built beside the tests in test-modules/: one for the program's module interface and one
// for another, of the same release.
#include "platform/modules.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"

namespace bluefern {
namespace {

// The module folder is lib/bluefern beside the tests' bin/; the fakes lie in the build tree.
constexpr ModuleName kSameInterface{"../../test-modules/same_interface.so", "the test module", ""};
constexpr ModuleName kOtherInterface{"../../test-modules/other_interface.so", "the test module",
                                     ""};

TEST(ModulesTest, AModuleOfTheProgramsInterfaceIsUsed) {
  EXPECT_EQ(*ModuleEntry<const int>(kSameInterface, "bluefern_fake_entry"), 1234);
}

TEST(ModulesTest, AModuleOfAnotherInterfaceIsRefusedInOneLineBeforeAnythingElse) {
  std::string said;
  try {
    ModuleSymbol(kOtherInterface, "bluefern_fake_entry");
  } catch (const PlatformFailure& failure) {
    said = failure.what();
  }
  // Its release is the program's: refused for its interface alone, and said so.
  EXPECT_NE(said.find("cannot load the test module /"), std::string::npos) << said;
  EXPECT_NE(said.find("test-modules/other_interface.so (it was built for module interface " +
                      std::to_string(kModuleInterface + 1) + ", this program has interface " +
                      std::to_string(kModuleInterface) + "); install bluefern again"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find('\n'), std::string::npos) << said;
}

}  // namespace
}  // namespace bluefern
