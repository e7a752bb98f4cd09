#pragma once
// What the bit message tests share: a message over a buffer of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "xo/xoBitMsg.h"

namespace bitmsgtest {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// A message over a heap buffer of exactly maxSize bytes, so that AddressSanitizer
// reports any byte touched outside it.
struct ExactMsg {
    std::unique_ptr<unsigned char[]> buf;
    vesk::xoBitMsg msg;
    explicit ExactMsg(int maxSize = 256, bool allowOverflow = true)
        : buf(new unsigned char[maxSize > 0 ? maxSize : 1]) {
        std::memset(buf.get(), 0xCD, maxSize > 0 ? maxSize : 1);
        msg.Init(buf.get(), maxSize);
        msg.SetAllowOverflow(allowOverflow);
    }
};

}  // namespace bitmsgtest
