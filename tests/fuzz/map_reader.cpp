// Feeds arbitrary bytes to the level map reader, with and without vertices
// kept from an earlier load, and walks what it accepted.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Util/Log.h"
#include "code/game/level/MapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SetLogEnabled(false);
    // An exact-size copy, so reads past the end are caught.
    std::vector<unsigned char> bytes(data, data + size);
    unsigned int sink = 0;
    for (unsigned int kept : {0u, 8u}) {
        MapFileData map;
        if (!ReadMapFile(bytes.empty() ? nullptr : bytes.data(), bytes.size(), kept, "fuzz", map)) continue;
        const unsigned int vertices = map.vertices.empty() ? kept : unsigned(map.vertices.size());
        for (const std::vector<unsigned short> &set : map.sets)
            for (unsigned short index : set)
                if (index >= vertices) __builtin_trap();
        Vector3 p;
        map.path.Eval(map.path.GetMaxFrame() * 0.5f, &p, nullptr);
        sink += map.path.GetNumFrames();
    }
    return sink == 0xFFFFFFFFu ? 1 : 0;
}
