#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "code/game/hooks/CheckpointHooks.h"
#include "code/game/save/PlayerInventory.h"
#include "code/game/save/StatsTracker.h"

class Properties;

// The number of a checkpoint file: 0 for the campaign and free play, 1 for
// the bonus maps and the challenges.
typedef int CheckpointFileId;

// What a checkpoint holds to put the player back at the last checkpoint of
// a level. The visibility lists hold name hashes; only the first
// expiredObjectCount and enabledObjectCount entries are in use. The file
// keeps the statistics' pickups taken in the expired list's unused room,
// from its far end, their number in the byte after the difficulty.
struct CheckpointSaveData {
    static constexpr uint32_t kMaxExpiredObjects = 256;
    static constexpr uint32_t kMaxEnabledObjects = 32;

    std::string mapName;
    std::string skyName;
    std::string difficulty;
    StatsTracker stats;
    float gameTimeSeconds = 0.0f;
    float checkpointNumber = 0.0f;
    float railPosition = 0.0f;
    PlayerInventory inventory;
    uint32_t expiredObjectCount = 0;
    std::array<uint64_t, kMaxExpiredObjects> expiredObjectNames{};
    uint32_t enabledObjectCount = 0;
    std::array<uint64_t, kMaxEnabledObjects> enabledObjectNames{};

    // Replace a list with the first entries of names that fit; the rest of
    // the list is cleared.
    void SetExpiredObjects(const std::vector<uint64_t> &names);
    void SetEnabledObjects(const std::vector<uint64_t> &names);
};

// The file form: one fixed-size little-endian record.
const size_t kCheckpointRecordSize = 2916;
const uint8_t kCheckpointVersion = 7;
typedef std::array<uint8_t, kCheckpointRecordSize> CheckpointRecordBytes;

// Builds the record from zero bytes. Texts longer than 127 bytes are cut,
// counts beyond their lists are stored as the list's size.
void EncodeCheckpointRecord(const CheckpointSaveData &data, CheckpointRecordBytes &bytes);
// Reads every field whatever the version byte says. Texts end at their NUL
// or after 127 bytes; counts are clamped to their lists. The damage dealt,
// which the file does not keep, reads as 0.
void DecodeCheckpointRecord(const CheckpointRecordBytes &bytes, CheckpointSaveData &data);

// Fills the fields of a save made at the end of a level for the start of
// the next one: the level and sky of nextLevel ("mapname", required, and
// "skyname"), zero statistics and clock, checkpoint 1, the rail's start and
// no visibility state. The difficulty and the inventory are the caller's.
void FillEndOfLevelCheckpoint(CheckpointSaveData &data, const Properties &nextLevel);

// Selects the file every later call uses; 0 at start.
void SetCheckpointFileId(CheckpointFileId id);
// True when the selected file holds a whole record of this version that the
// read accepts: one whose numbers are not all finite is not offered.
bool IsCheckpointPresent();
// Writes the record over the selected file, atomically: on failure the
// previous file is kept and false is answered.
bool WriteCheckpointToDisk(CheckpointSaveData &data);
// False when there is no file or it is no checkpoint (another version, or
// cut short); data is then left as it was. A file longer than one record is
// damaged: it is set aside (renamed beside itself, ".damaged-" and the time)
// with an "ERROR:" line naming it.
bool ReadCheckpointFromDisk(CheckpointSaveData &data);
// At start-up: removes what a killed save left of the game's own saved files
// (checkpoints, challenge results, settings): their temporary files, once
// they are a minute old.
void RemoveStaleSaveTemporaries();
void RemoveCheckpoint();
// Sets the selected file aside as one no play could have saved (renamed
// beside itself like a damaged one), in one "ERROR:" line saying why.
void SetCheckpointAside(const std::string &why);
// Brings the play time saved in the selected file up to the tracker's;
// silent when there is no file yet.
void UpdateCheckpointTime(const StatsTracker &live);
// Has the game module fill a new record and writes it, unless the record
// fails the checks a read makes (one line then, and the file on disk stays
// as it was; refused, when given, tells so). False when nothing was written.
bool SaveCheckpoint(bool *refused = nullptr);
// Reads the selected file and hands it to the game module to restore.
void LoadCheckpoint();
