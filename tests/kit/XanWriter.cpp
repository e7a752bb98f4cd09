/*
 * Copies the bytes into a shared block of their own; empty input still gets one byte, left unset.
 */
#include "kit/XanWriter.h"

#include <cstring>

namespace testkit {

boost::shared_array<unsigned char> XanBlock(const XanBytes &bytes) {
    boost::shared_array<unsigned char> block(new unsigned char[bytes.empty() ? 1 : bytes.size()]);
    if (!bytes.empty()) memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

}  // namespace testkit
