#pragma once
#include <vector>

#include "Geometry.h"
#include "formats/GeometryFiles.h"

namespace content {

// A camera rail through the points: a smooth curve sampled at `frames`
// equal distances, the first and last frames on the first and last points,
// each frame looking toward the next (the last along the last step).
std::vector<formats::PathKey> SmoothRail(const std::vector<Vec3> &points, int frames);

}  // namespace content
