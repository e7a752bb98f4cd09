// Feeds arbitrary bytes to the level animation reader, then plays every
// animation it accepted, looping and not, reading each result.
#include <boost/shared_array.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/XAnimGroup.h"
#include "Engine/XAnimPlayer.h"
#include "Util/Log.h"

// Printing is off: every refused input would print a line.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SetLogEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // An exact-size copy, so reads past the end are caught.
    boost::shared_array<unsigned char> block(new unsigned char[size ? size : 1]);
    if (size) memcpy(block.get(), data, size);
    XAnimGroup group(block, unsigned(size));
    float sink = 0.0f;
    for (auto it = group.anims.Begin(); it != group.anims.End(); ++it) {
        for (int loop = 0; loop < 2; ++loop) {
            XAnimPlayer player(it->second);
            player.SetLooped(loop != 0);
            player.SetSpeed(loop ? 7.5f : 0.5f);
            player.SetRelative(loop != 0);
            player.SetRelativeOrigin(Vector3(1, 2, 3), Quat(0, 0.6f, 0, 0.8f));
            for (int tick = 0; tick < 64 && (loop || !player.IsFinished()); ++tick) {
                player.Tick();
                Vector3 p;
                Quat q;
                player.GetCurrent(p, q);
                sink += p.x + q.w;
            }
        }
    }
    group.Get("walk");
    // A second group over the same block must refuse it.
    XAnimGroup again(block, unsigned(size));
    return sink == 12345.0f && again.Count() ? 1 : 0;
}
