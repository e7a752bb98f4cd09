#pragma once
#include <boost/shared_array.hpp>

// The ".xan" writer lives with the content tools; tests reach it here.
#include "formats/XanWriter.h"

namespace testkit {
using namespace formats;

// A block the group can take, as the scene makes it from a loaded file.
boost::shared_array<unsigned char> XanBlock(const XanBytes &bytes);

}  // namespace testkit
