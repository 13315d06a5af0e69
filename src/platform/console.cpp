/*
 * Hands out the C++ library's own streams, which callers must not destroy.
 */
#include "platform/console.h"

#include <iostream>

namespace bluefern {

std::ostream& StandardOutput() { return std::cout; }

std::ostream& ErrorOutput() { return std::cerr; }

}  // namespace bluefern
