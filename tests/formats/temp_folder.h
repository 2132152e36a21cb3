// Older include name of the shared temporary-folder helpers, kept for the tests that still use
// it; new tests include "support/temp_folder.h" directly.
#pragma once

#include "platform/path.h"
#include "support/temp_folder.h"
