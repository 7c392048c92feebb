// The program's compiled resource script (lexaro.rc through lxrc), for code that is the program
// or tests it: the layer itself gets it only as registered (platform/resource/resource_data.h).
#pragma once

#include "platform/resource/resource_data.h"

namespace lx::res {

extern const Module kProgramResources;

}  // namespace lx::res
