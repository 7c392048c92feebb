// The test driver: the headless session (platform/headless/session.h) under the name the
// tests use.
#pragma once

#include "platform/headless/session.h"

namespace lx::test {

using Driver = lx::headless::Session;
using lx::headless::CursorState;
using lx::headless::DialogRouting;
using lx::headless::HelpCallRecord;
using lx::headless::MessageBoxRecord;

}  // namespace lx::test
