// The files the program keeps for itself in its folder, for the checks that keep printed and
// exported output off them (platform/files/own_files.h).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include "platform/files/files.h"
#include "platform/files/own_files.h"

namespace bluefern {

// The phone book, its scratch file and lock where its links lead, the modem settings and
// their scratch file, worked out afresh at every check. files must outlive the result.
OwnFiles ProgramFiles(Files& files);

}  // namespace bluefern
