// Allocations and releases of the page heap in an order and with sizes taken
// from the input. Every live block carries its own fill, checked before it is
// released, so a header or link written over user data stops the run.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "xo/xoHeap.h"
#include "Util/Log.h"

using namespace vesk;

namespace {

struct Block {
    unsigned char *p;
    unsigned size;
    unsigned char fill;
};

void Verify(const Block &b) {
    for (unsigned i = 0; i < b.size; ++i)
        if (b.p[i] != b.fill) std::abort();
}

} // namespace

// Printing is off: every refused input would print a line.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SetLogEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    xoHeap heap;
    std::vector<Block> live;
    size_t at = 0;
    auto byte = [&]() -> unsigned { return at < size ? data[at++] : 0u; };
    unsigned char fill = 1;
    while (at < size) {
        const unsigned op = byte();
        if (op < 160 || live.empty()) {
            unsigned n;
            switch (op % 4) {
            case 0: n = 1 + byte() % 255; break;                           // small
            case 1: n = 256 + ((byte() << 8 | byte()) % (32768 - 256)); break;  // medium
            case 2: n = 32768 + ((byte() << 8 | byte()) % 70000); break;  // large
            default: n = 1 + (byte() << 8 | byte()); break;
            }
            unsigned char *p = static_cast<unsigned char *>(op & 4 ? heap.Allocate16(n) : heap.Allocate(n));
            if (!p) continue;
            if (!(op & 4) && heap.Msize(p) < int(n)) std::abort();
            std::memset(p, fill, n);
            live.push_back({p, n, fill});
            fill = static_cast<unsigned char>(fill * 3 + 1);
            if (op & 4) {
                // Aligned blocks live outside the pages: check and release at once.
                if (reinterpret_cast<uintptr_t>(p) % 16) std::abort();
                Verify(live.back());
                heap.Free16(p);
                live.pop_back();
            }
        } else {
            const size_t i = (byte() << 8 | byte()) % live.size();
            Verify(live[i]);
            heap.Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        }
    }
    for (const Block &b : live) {
        Verify(b);
        heap.Free(b.p);
    }
    if (heap.GetLiveAllocations() != 0) std::abort();
    return 0;
}
