// Reads arbitrary bytes as the checkpoint file from a documents folder, checks
// what it accepted, and saves and reads it again: a record read back must
// encode to the same bytes.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ScratchFolder.h"
#include "Util/Log.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/MemoryFiles.h"

namespace {

struct Documents {
    testkit::MemoryFiles files;
    std::string path;
    Documents() : path(fuzzkit::Scratch("checkpoint")) { files.SetBasePath(path + "/"); }
};

void WriteFile(const std::string &path, const uint8_t *data, size_t size) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) std::abort();
}

void CheckText(const std::string &text) {
    if (text.size() > 127 || text.find('\0') != std::string::npos) std::abort();
}

// A file past its bound is set aside beside itself: the copies are cleared
// after each input, so a long run leaves the folder as it found it.
void ClearSetAside(const std::string &folder) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent *entry = readdir(dir))
        if (strncmp(entry->d_name, "checkpoint.damaged-", 19) == 0) unlink((folder + "/" + entry->d_name).c_str());
    closedir(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Documents *docs = (SetLogEnabled(false), new Documents);
    ClearSetAside(docs->path);
    SetCheckpointFileId(0);
    WriteFile(docs->path + "/checkpoint", data, size);

    const bool present = IsCheckpointPresent();
    CheckpointSaveData read;
    if (ReadCheckpointFromDisk(read) != present) std::abort();
    if (!present) return 0;
    CheckText(read.mapName);
    CheckText(read.skyName);
    CheckText(read.difficulty);
    if (read.expiredObjectCount > CheckpointSaveData::kMaxExpiredObjects ||
        read.enabledObjectCount > CheckpointSaveData::kMaxEnabledObjects)
        std::abort();

    CheckpointRecordBytes first, second;
    EncodeCheckpointRecord(read, first);
    if (!WriteCheckpointToDisk(read)) std::abort();
    CheckpointSaveData again;
    if (!ReadCheckpointFromDisk(again)) std::abort();
    EncodeCheckpointRecord(again, second);
    if (first != second) std::abort();
    return 0;
}
