// The headless test driver (being filled in).
#include "platform/headless/testdriver.h"
