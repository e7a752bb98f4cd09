#pragma once
#include "kit/LogCapture.h"

// The xo tests read the standard-output lines of the kit's capture.
using XoLogCapture = testkit::LogCapture;
