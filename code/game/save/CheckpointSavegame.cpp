#include "code/game/save/CheckpointSavegame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/GameInterface.h"
#include "Engine/Properties.h"
#include "System/SystemModuleFile.h"
#include "System/SystemModulePlatform.h"
#include "Target/desktop/DesktopFileWrite.h"
#include "Target/desktop/UserDefaults.h"
#include "Util/Log.h"
#include "Util/MemoryCeiling.h"
#include "xo/xoFileSystem.h"

namespace {

CheckpointFileId sCheckpointFileId = 0;

// Where each field lies in the record.
enum : size_t {
    kOffVersion = 0,
    kOffMapName = 1,
    kOffSkyName = 129,
    kOffDifficulty = 257,
    // A byte of the padding after the difficulty: how many pickups taken
    // the record keeps (at the far end of the expired names' room).
    kOffTakenCount = 385,
    kOffShotsFired = 388,
    kOffShotsHit = 392,
    kOffHeadshots = 396,
    kOffItemsTotal = 400,
    kOffItemsTaken = 404,
    kOffSecretsTotal = 408,
    kOffSecretsTaken = 412,
    kOffLastTick = 416,
    kOffElapsedTicks = 424,
    kOffGameTime = 432,
    kOffCheckpointNumber = 436,
    kOffRailPosition = 440,
    kOffInventory = 444,
    kOffExpiredCount = 604,
    kOffExpiredNames = 608,
    kOffEnabledCount = 2656,
    kOffEnabledNames = 2660,
};
const size_t kTextField = 128;
static_assert(kOffInventory + PlayerInventory::kRecordSize == kOffExpiredCount, "the inventory fills its place");

// The 32-bit counters, each at its place.
struct TrackerCount {
    size_t at;
    uint32_t StatsTracker::*field;
};
const TrackerCount kTrackerCounts[] = {
    {kOffShotsFired, &StatsTracker::shotsFired},     {kOffShotsHit, &StatsTracker::shotsHit},
    {kOffHeadshots, &StatsTracker::headshots},       {kOffItemsTotal, &StatsTracker::itemsTotal},
    {kOffItemsTaken, &StatsTracker::itemsTaken},     {kOffSecretsTotal, &StatsTracker::secretsTotal},
    {kOffSecretsTaken, &StatsTracker::secretsTaken},
};

void PutU32(CheckpointRecordBytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void PutU64(CheckpointRecordBytes &b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void PutF32(CheckpointRecordBytes &b, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(b, at, bits);
}
// At most 127 bytes, so the field always keeps its terminating NUL.
void PutText(CheckpointRecordBytes &b, size_t at, const std::string &text) {
    const size_t n = std::min(text.size(), kTextField - 1);
    std::memcpy(&b[at], text.data(), n);
}

uint32_t GetU32(const CheckpointRecordBytes &b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return v;
}
uint64_t GetU64(const CheckpointRecordBytes &b, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(b[at + i]) << (8 * i);
    return v;
}
float GetF32(const CheckpointRecordBytes &b, size_t at) {
    const uint32_t bits = GetU32(b, at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
// Up to the NUL, and never past the field even when a damaged file has none.
std::string GetText(const CheckpointRecordBytes &b, size_t at) {
    const char *start = reinterpret_cast<const char *>(&b[at]);
    const void *nul = std::memchr(start, 0, kTextField - 1);
    const size_t n = nul ? size_t(static_cast<const char *>(nul) - start) : kTextField - 1;
    return std::string(start, n);
}

// Where the i-th pickup taken lies: the expired names' room from its end.
size_t TakenSlot(uint32_t i) { return kOffExpiredNames + 8 * (CheckpointSaveData::kMaxExpiredObjects - 1 - i); }
// The record's numbers that are not whole: the first that is infinite or
// NaN (a checkpoint holding one would put the ride nowhere), or null.
const char *NonFiniteField(const CheckpointSaveData &data) {
    const struct {
        const char *name;
        float value;
    } fields[] = {{"play time", data.gameTimeSeconds},
                  {"checkpoint number", data.checkpointNumber},
                  {"rail position", data.railPosition}};
    for (const auto &field : fields)
        if (!std::isfinite(field.value)) return field.name;
    return nullptr;
}

template <size_t N>
void SetList(uint32_t &count, std::array<uint64_t, N> &list, const std::vector<uint64_t> &names) {
    list.fill(0);
    count = uint32_t(std::min(names.size(), N));
    std::copy(names.begin(), names.begin() + count, list.begin());
}

void DebugError(const char *format, ...) __attribute__((format(printf, 1, 2)));
void DebugError(const char *format, ...) {
    if (!gPlatform) return;
    // The platform's errors, formatted by the log as DebugError formats them.
    va_list args;
    va_start(args, format);
    LogV(kLogError, format, args);
    va_end(args);
}

std::string GetCheckpointFilename() {
    if (!gFile || gFile->GetBaseWritePath().empty()) return std::string();
    std::string name = gFile->GetBaseWritePath() + "checkpoint";
    if (sCheckpointFileId > 0) name += char('a' + sCheckpointFileId);
    return name;
}

// Reads up to one record's bytes. False when the file cannot be opened;
// otherwise count is how many bytes it gave (a longer file's rest is unread).
bool ReadRecordBytes(const std::string &path, CheckpointRecordBytes &bytes, size_t &count) {
    bytes.fill(0);
    count = 0;
    if (path.empty()) return false;
    // Regular files only, never waiting on a FIFO or a device.
    int kind = vesk::OS_FILE_MISSING;
    FILE *file = vesk::Sys_OpenRegularFile(path.c_str(), "rb", &kind);
    if (!file) {
        if (kind != vesk::OS_FILE_MISSING)
            LogPrintf("ERROR: the checkpoint '%s' is not a regular file; it is ignored\n", path.c_str());
        return false;
    }
    // One record is all a checkpoint holds; a longer file is damaged.
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && info.st_size > off_t(bytes.size())) {
        fclose(file);
        SetFileAsideAndSay(path, "the checkpoint",
                           "is larger than any checkpoint (" + std::to_string(info.st_size) + " bytes, at most " +
                               std::to_string(bytes.size()) + ")",
                           "it is ignored");
        return false;
    }
    count = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return true;
}

}  // namespace

void CheckpointSaveData::SetExpiredObjects(const std::vector<uint64_t> &names) {
    SetList(expiredObjectCount, expiredObjectNames, names);
}

void CheckpointSaveData::SetEnabledObjects(const std::vector<uint64_t> &names) {
    SetList(enabledObjectCount, enabledObjectNames, names);
}

void EncodeCheckpointRecord(const CheckpointSaveData &data, CheckpointRecordBytes &b) {
    b.fill(0);
    b[kOffVersion] = kCheckpointVersion;
    PutText(b, kOffMapName, data.mapName);
    PutText(b, kOffSkyName, data.skyName);
    PutText(b, kOffDifficulty, data.difficulty);
    const StatsTracker &s = data.stats;
    for (const TrackerCount &c : kTrackerCounts) PutU32(b, c.at, s.*c.field);
    PutU64(b, kOffLastTick, s.lastTick);
    PutU64(b, kOffElapsedTicks, s.elapsedTicks);
    PutF32(b, kOffGameTime, data.gameTimeSeconds);
    PutF32(b, kOffCheckpointNumber, data.checkpointNumber);
    PutF32(b, kOffRailPosition, data.railPosition);
    data.inventory.Encode(&b[kOffInventory]);
    const uint32_t expired = std::min(data.expiredObjectCount, CheckpointSaveData::kMaxExpiredObjects);
    const uint32_t enabled = std::min(data.enabledObjectCount, CheckpointSaveData::kMaxEnabledObjects);
    PutU32(b, kOffExpiredCount, expired);
    for (uint32_t i = 0; i < expired; ++i) PutU64(b, kOffExpiredNames + 8 * i, data.expiredObjectNames[i]);
    // The pickups counted as taken, from the last slot of the expired names'
    // room backward, as many as the expired names leave free: a resumed
    // level counts each of them once, however often it is taken again.
    const uint32_t taken = std::min({uint32_t(s.pickupsTaken.size()), CheckpointSaveData::kMaxExpiredObjects - expired,
                                     uint32_t(UINT8_MAX)});
    b[kOffTakenCount] = uint8_t(taken);
    for (uint32_t i = 0; i < taken; ++i) PutU64(b, TakenSlot(i), s.pickupsTaken[i]);
    PutU32(b, kOffEnabledCount, enabled);
    for (uint32_t i = 0; i < enabled; ++i) PutU64(b, kOffEnabledNames + 8 * i, data.enabledObjectNames[i]);
}

void DecodeCheckpointRecord(const CheckpointRecordBytes &b, CheckpointSaveData &data) {
    data.mapName = GetText(b, kOffMapName);
    data.skyName = GetText(b, kOffSkyName);
    data.difficulty = GetText(b, kOffDifficulty);
    StatsTracker &s = data.stats;
    for (const TrackerCount &c : kTrackerCounts) s.*c.field = GetU32(b, c.at);
    s.damageDelivered = 0.0f;
    s.lastTick = GetU64(b, kOffLastTick);
    s.elapsedTicks = GetU64(b, kOffElapsedTicks);
    data.gameTimeSeconds = GetF32(b, kOffGameTime);
    data.checkpointNumber = GetF32(b, kOffCheckpointNumber);
    data.railPosition = GetF32(b, kOffRailPosition);
    // A damaged inventory is left out; the rest of the record still holds.
    data.inventory.Decode(&b[kOffInventory]);
    // Every entry is read as the file has it; only the counts are bounded.
    data.expiredObjectCount = std::min(GetU32(b, kOffExpiredCount), CheckpointSaveData::kMaxExpiredObjects);
    for (uint32_t i = 0; i < CheckpointSaveData::kMaxExpiredObjects; ++i)
        data.expiredObjectNames[i] = GetU64(b, kOffExpiredNames + 8 * i);
    data.enabledObjectCount = std::min(GetU32(b, kOffEnabledCount), CheckpointSaveData::kMaxEnabledObjects);
    for (uint32_t i = 0; i < CheckpointSaveData::kMaxEnabledObjects; ++i)
        data.enabledObjectNames[i] = GetU64(b, kOffEnabledNames + 8 * i);
    // A record written before the pickups were kept has none (its byte is 0).
    const uint32_t taken =
        std::min(uint32_t(b[kOffTakenCount]), CheckpointSaveData::kMaxExpiredObjects - data.expiredObjectCount);
    s.pickupsTaken.clear();
    for (uint32_t i = 0; i < taken; ++i) {
        s.pickupsTaken.push_back(GetU64(b, TakenSlot(i)));
        data.expiredObjectNames[CheckpointSaveData::kMaxExpiredObjects - 1 - i] = 0;
    }
}

void FillEndOfLevelCheckpoint(CheckpointSaveData &data, const Properties &nextLevel) {
    std::string map, sky;
    nextLevel.GetRequired("mapname", map);
    nextLevel.Get("skyname", sky);
    data.mapName = map;
    data.skyName = sky;
    data.stats = StatsTracker();
    data.gameTimeSeconds = 0.0f;
    data.checkpointNumber = 1.0f;
    data.railPosition = 0.0f;
    data.SetExpiredObjects(std::vector<uint64_t>());
    data.SetEnabledObjects(std::vector<uint64_t>());
}

void SetCheckpointFileId(CheckpointFileId id) { sCheckpointFileId = id; }

void RemoveStaleSaveTemporaries() {
    std::vector<std::string> saved;
    if (gFile && !gFile->GetBaseWritePath().empty()) {
        const std::string folder = gFile->GetBaseWritePath();
        saved.push_back(folder + "checkpoint");
        for (char id = 'b'; id <= 'z'; ++id) saved.push_back(folder + "checkpoint" + id);
        saved.push_back(folder + "challenges");
    }
    const std::string settings = UserDefaults::Standard().Path();
    if (!settings.empty()) saved.push_back(settings);
    for (const std::string &path : saved) RemoveStaleTemporaries(path);
}

bool IsCheckpointPresent() {
    CheckpointRecordBytes bytes;
    size_t count;
    if (!ReadRecordBytes(GetCheckpointFilename(), bytes, count)) return false;
    if (count != kCheckpointRecordSize || bytes[kOffVersion] != kCheckpointVersion) return false;
    // A record the read would refuse is not offered either.
    CheckpointSaveData read;
    DecodeCheckpointRecord(bytes, read);
    return !NonFiniteField(read);
}

bool WriteCheckpointToDisk(CheckpointSaveData &data) {
    const std::string path = GetCheckpointFilename();
    // A level over the game's memory ceiling is left unsaved.
    if (MemoryCeiling::Passed()) {
        LogPrintf("ERROR: the checkpoint '%s' is not saved: the game's memory passed its ceiling; the previous one is "
                  "kept\n",
                  path.c_str());
        return false;
    }
    if (const char *field = NonFiniteField(data)) {
        LogPrintf("ERROR: cannot save the checkpoint '%s' (its %s is not a finite number); the previous one is kept\n",
                  path.c_str(), field);
        return false;
    }
    CheckpointRecordBytes bytes;
    EncodeCheckpointRecord(data, bytes);
    if (path.empty()) {
        LogPrintf("ERROR: cannot save the checkpoint (no documents folder)\n");
        return false;
    }
    std::string reason;
    if (!WriteFileAtomically(path, bytes.data(), bytes.size(), &reason)) {
        LogPrintf("ERROR: cannot save the checkpoint '%s' (%s); the previous one is kept\n", path.c_str(),
                  reason.c_str());
        return false;
    }
    return true;
}

bool ReadCheckpointFromDisk(CheckpointSaveData &data) {
    const std::string path = GetCheckpointFilename();
    CheckpointRecordBytes bytes;
    size_t count;
    if (!ReadRecordBytes(path, bytes, count)) return false;
    if (bytes[kOffVersion] != kCheckpointVersion) {
        DebugError("CHECKPOINT ERROR: version on disk %0x doesn't match code version %0x\n",
                   unsigned(bytes[kOffVersion]), unsigned(kCheckpointVersion));
        LogPrintf("ERROR: the checkpoint '%s' is not one this game reads (version %u); it is ignored\n", path.c_str(),
                  unsigned(bytes[kOffVersion]));
        return false;
    }
    // A record cut short is no checkpoint: its zeros would read as real values.
    if (count < kCheckpointRecordSize) {
        LogPrintf("ERROR: the checkpoint '%s' is cut short (%zu of %zu bytes); it is ignored\n", path.c_str(), count,
                  kCheckpointRecordSize);
        return false;
    }
    CheckpointSaveData read;
    DecodeCheckpointRecord(bytes, read);
    if (const char *field = NonFiniteField(read)) {
        SetFileAsideAndSay(path, "the checkpoint", std::string("holds a ") + field + " that is not a finite number",
                           "it is ignored");
        return false;
    }
    data = read;
    return true;
}

void RemoveCheckpoint() {
    const std::string path = GetCheckpointFilename();
    // Without a documents folder nothing was saved (said once already), so
    // nothing stays to remove.
    if (path.empty()) return;
    // No file is what removing wants: only a file that stays is an error.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) DebugError("Error removing checkpoint file\n");
}

void SetCheckpointAside(const std::string &why) {
    const std::string path = GetCheckpointFilename();
    if (!path.empty()) SetFileAsideAndSay(path, "the checkpoint", why, "it is ignored");
}

void UpdateCheckpointTime(const StatsTracker &live) {
    // A death before the first checkpoint has no saved time to bring up to
    // date: nothing is wrong, so nothing is said.
    const std::string path = GetCheckpointFilename();
    if (!path.empty() && access(path.c_str(), F_OK) != 0 && errno == ENOENT) return;
    CheckpointSaveData data;
    if (!ReadCheckpointFromDisk(data)) {
        DebugError("Error reading checkpoint from disk\n");
        return;
    }
    data.stats.OnUpdateTotalTime(live);
    if (!WriteCheckpointToDisk(data)) DebugError("Error writing checkpoint to disk\n");
}

bool SaveCheckpoint(bool *refused) {
    if (refused) *refused = false;
    CheckpointHooks *game = CurrentCheckpointHooks();
    if (!game) {
        DebugError("Error writing checkpoint to disk\n");
        return false;
    }
    CheckpointSaveData data;
    game->SaveCheckpoint(data);
    // Checked as it will be read: what the read would set aside is never
    // written over the last good file.
    const std::string fault = game->SaveFault(data);
    if (!fault.empty()) {
        LogPrintf("ERROR: the checkpoint is not saved: it %s; the previous one is kept\n", fault.c_str());
        if (refused) *refused = true;
        return false;
    }
    if (WriteCheckpointToDisk(data)) return true;
    DebugError("Error writing checkpoint to disk\n");
    return false;
}

void LoadCheckpoint() {
    CheckpointSaveData data;
    if (!ReadCheckpointFromDisk(data)) {
        DebugError("Error reading checkpoint from disk\n");
        return;
    }
    if (CheckpointHooks *game = CurrentCheckpointHooks()) game->LoadCheckpoint(data);
}
