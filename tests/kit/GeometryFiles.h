#pragma once
// The geometry writers live with the content tools; tests reach them here.
#include "formats/GeometryFiles.h"
#include "formats/MapWriter.h"

namespace testkit {
using namespace formats;
}  // namespace testkit
