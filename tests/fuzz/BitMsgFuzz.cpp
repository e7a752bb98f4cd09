// Drives bit messages and delta messages over exactly sized buffers with
// operations, widths and lengths taken from the input; AddressSanitizer
// reports any byte touched outside a buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "xo/xoBitMsg.h"
#include "Util/Log.h"

using namespace vesk;

namespace {

// Hands out the fuzzer's bytes in order. Once they run out Byte gives 0, so an operation cut short
// still gets its arguments and the main loop then ends.
struct Input {
    const uint8_t *data;
    size_t size, at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int Int() {
        uint32_t v = 0;
        // The first byte is the highest: 00 00 01 02 gives 258.
        for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
        return int(v);
    }
};

// A message over a heap buffer of exactly n bytes, so that a single byte past the end is already
// outside the allocation. With n at 0 one byte is allocated, though the message is told 0.
struct Msg {
    std::unique_ptr<unsigned char[]> buf;
    int size;
    xoBitMsg msg;
    explicit Msg(int n) : buf(new unsigned char[n > 0 ? n : 1]), size(n) {
        msg.Init(buf.get(), n);
        msg.SetAllowOverflow(true);
    }
};

// Must hold after every operation, whether it was carried out or refused.
void Check(const xoBitMsg &m) {
    if (m.GetSize() < 0 || m.GetSize() > m.GetMaxSize() || m.GetReadCount() < 0) std::abort();
}

} // namespace

// Printing is off: every refused input would print a line.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SetLogEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in{data, size};
    // Sizes run from 0 to 39, so 45 gives 5; buffers this small fill up within a few operations.
    Msg a(in.Byte() % 40), b(in.Byte() % 40), c(in.Byte() % 40);
    char text[64] = {0};
    unsigned char bytes[2048];
    std::memset(bytes, 'x', sizeof bytes);
    // Kept across operations: 18 and 19 bind it, and 20 to 23 use the latest binding, or none if
    // no Init has come yet.
    xoBitMsgDelta delta;
    while (in.More()) {
        const uint8_t op = in.Byte();
        // The top bit picks the message and op % 24 the operation: 0x80 is 128, which gives case 8
        // on b.
        Msg &m = (op & 0x80) ? b : a;
        switch (op % 24) {
        // The cast to int8_t makes widths from -128 to 127, so negative ones and ones above 32 are
        // tried too.
        case 0: m.msg.WriteBits(in.Int(), int(int8_t(in.Byte()))); break;
        case 1: m.msg.ReadBits(int(int8_t(in.Byte()))); break;
        case 2: m.msg.WriteData(bytes, int(int16_t(in.Byte() << 4 | in.Byte()))); break;
        case 3: m.msg.ReadData(in.Byte() & 1 ? bytes : nullptr, int(int16_t(in.Byte() << 4 | in.Byte()))); break;
        case 4: {
            const int len = in.Byte() % 64;
            // Setting the low bit keeps each character non-zero, so the string is exactly len
            // long; len is at most 63, which leaves room for the terminator.
            for (int i = 0; i < len; ++i) text[i] = char(in.Byte() | 1);
            text[len] = 0;
            m.msg.WriteString(text, int(int8_t(in.Byte())));
            break;
        }
        // The size runs from 0 to 64, the whole of text.
        case 5: m.msg.ReadString(text, in.Byte() % 65); break;
        case 6: m.msg.GetByteSpace(int(int8_t(in.Byte()))); break;
        case 7: m.msg.WriteDeltaByteCounter(in.Int(), in.Int()); break;
        case 8: m.msg.WriteDeltaShortCounter(in.Int(), in.Int()); break;
        case 9: m.msg.WriteDeltaLongCounter(in.Int(), in.Int()); break;
        case 10: m.msg.ReadDeltaByteCounter(in.Int()); break;
        case 11: m.msg.ReadDeltaShortCounter(in.Int()); break;
        case 12: m.msg.ReadDeltaLongCounter(in.Int()); break;
        case 13: m.msg.WriteDelta(in.Int(), in.Int(), int(int8_t(in.Byte()))); break;
        case 14: m.msg.ReadDelta(in.Int(), int(int8_t(in.Byte()))); break;
        case 15: m.msg.SetSize(int(int8_t(in.Byte()))); break;
        case 16: m.msg.BeginReading(); break;
        case 17: m.msg.BeginWriting(); break;
        case 18:  // a delta writer: base a (read), new base c, delta b
            delta.Init(in.Byte() & 1 ? &a.msg : nullptr, in.Byte() & 1 ? &c.msg : nullptr, &b.msg);
            break;
        case 19:  // a delta reader: base a, new base c, delta b
            // The const cast selects the reading overload of Init; the writer above passes b as
            // non-const.
            delta.Init(in.Byte() & 1 ? &a.msg : nullptr, in.Byte() & 1 ? &c.msg : nullptr,
                       static_cast<const xoBitMsg *>(&b.msg));
            break;
        case 20:
            delta.WriteBits(in.Int(), int(int8_t(in.Byte())));
            delta.WriteDeltaShortCounter(in.Int(), in.Int());
            break;
        case 21:
            delta.ReadBits(int(int8_t(in.Byte())));
            delta.ReadDeltaLongCounter(in.Int());
            break;
        case 22: {
            // Two bytes give 0 to 4095, since 255 << 4 | 255 is 4095, so the length is cut to the
            // 2048 that bytes holds.
            const int len = int(int16_t(in.Byte() << 4 | in.Byte()));
            if (in.Byte() & 1) delta.WriteData(bytes, len > 2048 ? 2048 : len);
            else delta.ReadData(bytes, len > 2048 ? 2048 : len);
            break;
        }
        case 23:
            if (in.Byte() & 1) delta.WriteString(text[0] ? text : "s", int(int8_t(in.Byte())));
            else delta.ReadString(text, in.Byte() % 65);
            break;
        }
        // All three are checked each time, because a delta operation can touch messages other than
        // m.
        Check(a.msg);
        Check(b.msg);
        Check(c.msg);
    }
    return 0;
}
