// Hands arbitrary bytes to the audio kit as a memory bank under a fixed
// project, then plays and mixes every event the project names in it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Target/desktop/AudioKit.h"
#include "ScratchFolder.h"
#include "Util/Log.h"
#include "kit/SoundFiles.h"

using namespace audiokit;

namespace {

std::string ProjectFolder() {
    static std::string folder;
    if (folder.empty()) {
        folder = fuzzkit::Scratch("banks") + "/";
        std::ofstream(folder + "tolvane.fev", std::ios::binary) << testkit::SoundProjectBytes();
        SetLogEnabled(false);
    }
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string folder = ProjectFolder();
    // An exact-size copy, so reads past the end are caught.
    std::vector<uint8_t> bank(data, data + size);
    std::vector<BankSampleView> samples;
    std::string error;
    volatile int64_t sink = 0;
    if (ParseSoundBank(bank.data(), bank.size(), samples, error)) {
        for (const BankSampleView &s : samples)
            for (size_t i = 0; i < size_t(s.frames) * s.channels; ++i) sink += ReadPcm(s.pcm, i);
    }
    EventSystem kit;
    kit.Init(4, kInit3DRightHanded | kInitVirtualVoices, kOutputNone);
    kit.SetMediaPath(folder.c_str());
    // Every bank the project names is this one; those not handed over are missing.
    for (const char *name : {"DoNotCompress.fsb", "Player.fsb", "Weapons.fsb", "Monsters.fsb"})
        kit.PreloadBank(name, bank.data(), bank.size());
    kit.Load("tolvane.fev", nullptr);
    for (const char *path : {"tolvane/UI/Click", "tolvane/Music/Theme", "tolvane/Player/Pain", "tolvane/Weapons/Hum",
                             "tolvane/Weapons/Shot", "tolvane/Monsters/Growl"}) {
        Event e;
        if (kit.GetEvent(path, 0, e) == kOk) {
            Vector3 at(1, 0, -1);
            e.Set3DAttributes(&at, nullptr, nullptr);
            e.Start();
        }
    }
    int16_t out[2 * 256];
    kit.Render(out, 256);
    sink = sink + out[0];
    return 0;
}
