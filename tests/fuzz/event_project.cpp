// Loads arbitrary bytes as the audio kit's event project, over the test
// banks, then plays, groups and mixes every event it accepted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Target/desktop/AudioKit.h"
#include "ScratchFolder.h"
#include "Util/Log.h"
#include "kit/SoundFiles.h"

using namespace audiokit;

namespace {

// The first call makes the folder, writes the test sounds and turns logging off; later inputs
// share them. The path ends in a slash, so callers append a bare file name.
std::string Folder() {
    static std::string folder;
    if (folder.empty()) {
        folder = fuzzkit::Scratch("events") + "/";
        testkit::WriteSoundFiles(folder);
        SetLogEnabled(false);
    }
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string folder = Folder();
    std::vector<uint8_t> bytes(data, data + size);
    ProjectDef def;
    std::string error;
    // Parsing alone comes first, so refused bytes cost no file and no event system. An accepted
    // parse also leaves in def the names used below to ask the kit for events and categories.
    if (!ParseEventProject(bytes.data(), bytes.size(), def, error)) return 0;
    {
        std::ofstream out(folder + "fuzz.fev", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    }
    EventSystem kit;
    kit.Init(4, kInit3DRightHanded | kInitVirtualVoices, kOutputNone);
    kit.SetMediaPath(folder.c_str());
    EventProject *project = nullptr;
    if (kit.Load("fuzz.fev", &project) != kOk || !project) return 0;
    int started = 0;
    for (const ProjectEventDef &e : def.events) {
        Event event;
        // started counts the events found, not those started: from the 17th on they are fetched
        // but left stopped.
        if (kit.GetEvent((def.name + "/" + e.path).c_str(), 0, event) == kOk && started++ < 16) event.Start();
        EventGroup *group = nullptr;
        // The first and second events found pass null here, the third passes itself, and so on in
        // threes.
        if (event && event.GetParentGroup(group) == kOk) group->FreeEventData(started % 3 ? nullptr : &event, true);
    }
    for (const ProjectCategoryDef &c : def.categories) {
        EventCategory *category = nullptr;
        if (kit.GetCategory(c.name.c_str(), &category) == kOk) category->SetPaused(c.parent % 2 == 0);
    }
    int16_t out[2 * 128];
    kit.Render(out, 128);
    EventCategory *master = nullptr;
    if (kit.GetCategory("master", &master) == kOk) master->StopAllEvents();
    return 0;
}
