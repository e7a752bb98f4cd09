#pragma once
// The PVR writers live with the content tools; tests reach them here.
#include "formats/PvrWriter.h"

namespace testkit {
using namespace formats;
}  // namespace testkit
