/*
 * Fills challenge records from their script tables and keeps their results in a binary file of
 * fixed-size records. ReadTable runs when a challenge is declared; LoadResults later finds saved
 * records by the hash that CalcHash makes and copies the completion mark and subtitle over.
 * SaveResults rewrites the whole file from the list. Both directions share the layout constants
 * below, so a change to one of them makes existing files unreadable.
 */
#include "code/game/challenge/ChallengeRecord.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Engine/Properties.h"
#include "Engine/hash_64a.h"
#include "Game/ScriptUtil.h"
#include "System/SystemModulePlatform.h"
#include "Target/desktop/DesktopFileWrite.h"
#include "Util/ByteReader.h"
#include "Util/Log.h"
#include "Util/WholeNumber.h"
#include "xo/xoFileSystem.h"

namespace Challenge {

namespace {

// Eight bytes of identity, one completion byte and 64 of subtitle make 73; the last three stay
// zero.
const size_t kRecordSize = 76;
const size_t kSubtitleOffset = 9;
const size_t kSubtitleSize = 64;
// 1024 records of 76 bytes, 77824 in all.
const size_t kMaxResultsBytes = kMaxChallenges * kRecordSize;

void DebugPrint(const char *format, const char *a, const char *b = "") {
    if (gPlatform) gPlatform->DebugPrint(format, a, b);
}

void ReadText(const Properties &table, const char *key, std::string &field) { table.GetRequired(key, field); }

// These keys are optional: an absent one leaves the field's default, which for a target means
// there is none. Numbers arrive as floats and lose their fraction, so 2.9 becomes 2.
void ReadWhole(const Properties &table, const char *key, int &field) {
    float value;
    if (table.Get(key, value)) field = TruncateToInt(value);
}

// The check is made on the field, so a missing key and a value of another type are both reported.
// The challenge stays in the list either way, and the manager copes when the function is needed.
void ReadFunction(const Properties &table, const char *key, luabind::object &field, const std::string &title) {
    luabind::object value;
    if (table.GetRequired(key, value)) field = value;
    // A fault of the challenge script: printed whether or not the trace is on.
    if (!ScriptUtil::IsFunction(field) && gPlatform)
        gPlatform->DebugError("\n\nCHALLENGE '%s' ERROR: %s is not a function.\n\n", title.c_str(), key);
}

}  // namespace

// Changing the title, level or difficulty in the script gives a new identity, and the saved result
// no longer applies. Descriptions, targets and functions can change freely.
uint64_t Challenge::CalcHash() const {
    const std::string joined = title + level + difficulty;
    return fnv_64a_str(joined.c_str(), kFnv64aInit);
}

void Challenge::ReadTable(const Properties &table) {
    // The title is read first because the messages further down quote it.
    ReadText(table, "title", title);
    DebugPrint(" Loading challenge: '%s'\n", title.c_str());
    ReadText(table, "description", description);
    ReadText(table, "thumbnailmat", thumbnailMaterial);
    ReadText(table, "level", level);
    ReadText(table, "skylevel", skyLevel);
    ReadText(table, "difficulty", difficulty);
    ReadWhole(table, "checkpointA", checkpointStart);
    ReadWhole(table, "checkpointB", checkpointEnd);
    ReadWhole(table, "targetScore", targets.targetScore);
    ReadWhole(table, "targetMultiplier", targets.targetMultiplier);
    ReadWhole(table, "targetTime", targets.targetTime);
    ReadWhole(table, "targetItemsTaken", targets.targetItemsTaken);
    ReadWhole(table, "targetDamageTaken", targets.targetDamageTaken);
    // Read without truncation, since a fraction such as 0.75 would become 0.
    table.Get("targetAccuracy", targets.targetAccuracy);
    ReadWhole(table, "targetKills", targets.targetKills);
    ReadWhole(table, "targetSecretsTaken", targets.targetSecretsTaken);
    // This one is text, not a function: it names a global of the level's script, which runs in
    // another Lua state. The three below belong to the state that declared the challenge and are
    // kept as references.
    ReadText(table, "EnterLevel", enterLevelFunction);
    ReadFunction(table, "IsChallengeFailed", isChallengeFailedFunction, title);
    ReadFunction(table, "IsWonAtEndOfLevel", isWonAtEndOfLevelFunction, title);
    ReadFunction(table, "MakeSubtitle", makeSubtitleFunction, title);
}

bool SaveResults(const std::string &path, const ChallengeList &challenges) {
    const size_t count = std::min(challenges.size(), kMaxChallenges);
    // Zero-filled, so padding and the rest of a short subtitle need no writing of their own.
    std::vector<unsigned char> bytes(count * kRecordSize, 0);
    unsigned char *record = bytes.data();
    for (size_t i = 0; i < count; ++i) {
        const std::unique_ptr<Challenge> &c = challenges[i];
        const uint64_t id = c->CalcHash();
        // The low half goes first: an id of 0x1122334455667788 is stored as 0x55667788, then
        // 0x11223344. LoadResults joins the halves in the same order.
        ByteReader::StoreU32(record, uint32_t(id));
        ByteReader::StoreU32(record + 4, uint32_t(id >> 32));
        record[8] = c->IsComplete() ? 1 : 0;
        // At most 63 bytes, so the field always ends in a NUL; padding stays 0.
        const std::string &text = c->GetSubtitle();
        // An 80-byte subtitle is cut to 63 bytes, which fill offsets 9 to 71; offset 72 keeps its
        // zero.
        std::memcpy(record + kSubtitleOffset, text.data(), std::min(text.size(), kSubtitleSize - 1));
        record += kRecordSize;
    }
    std::string reason;
    if (!WriteFileAtomically(path, bytes.data(), bytes.size(), &reason)) {
        LogPrintf("ERROR: cannot save the challenge results '%s' (%s); the previous ones are kept\n", path.c_str(),
                  reason.c_str());
        return false;
    }
    return true;
}

void LoadResults(const std::string &path, ChallengeList &challenges) {
    // Regular files only, never waiting on a FIFO or a device.
    int kind = vesk::OS_FILE_MISSING;
    FILE *file = vesk::Sys_OpenRegularFile(path.c_str(), "rb", &kind);
    if (!file) {
        if (kind != vesk::OS_FILE_MISSING)
            LogPrintf("ERROR: the challenge results '%s' are not a regular file; they are ignored\n", path.c_str());
        return;
    }
    // No list of challenges is longer than kMaxChallenges: a larger file is
    // damaged, and set aside so that the next save starts afresh.
    struct stat info;
    // The size is taken from the open file, not from the path, so it describes the file that is
    // read. A full 77824 bytes still passes.
    if (fstat(fileno(file), &info) == 0 && info.st_size > off_t(kMaxResultsBytes)) {
        fclose(file);
        SetFileAsideAndSay(path, "the challenge results",
                           "are larger than any results file (" + std::to_string(info.st_size) + " bytes, at most " +
                               std::to_string(kMaxResultsBytes) + ")",
                           "starting without results");
        return;
    }
    std::vector<std::array<unsigned char, kRecordSize> > records;
    std::array<unsigned char, kRecordSize> record;
    size_t part = 0;
    // A file of 200 bytes gives two whole records, 152 bytes, and then a part of 48, which marks
    // it as damaged.
    while (records.size() < kMaxChallenges) {
        part = fread(record.data(), 1, kRecordSize, file);
        if (part < kRecordSize) break;
        records.push_back(record);
        // Without this, leaving the loop at the record limit would keep part at 76, and a full
        // file would be taken for a damaged one.
        part = 0;
    }
    fclose(file);
    // The results are written whole: a record cut short is damage. The file
    // is set aside (the next save writes a whole one) and its whole records
    // still count, so no challenge passed is forgotten.
    if (part > 0)
        SetFileAsideAndSay(path, "the challenge results",
                           "end in a part record (" + std::to_string(records.size() * kRecordSize + part) +
                               " bytes are not whole records of " + std::to_string(kRecordSize) + ")",
                           "reading its " + std::to_string(records.size()) + " whole records");
    // Matching goes by identity, so challenges may be reordered in the script. One without a
    // stored record keeps its defaults, and a record without a challenge is passed over.
    for (const std::unique_ptr<Challenge> &c : challenges) {
        const uint64_t id = c->CalcHash();
        for (const auto &r : records) {
            // Both halves are widened first, because shifting a 32-bit value by 32 is undefined.
            const uint64_t stored = uint64_t(ByteReader::LoadU32(r.data())) |
                                    uint64_t(ByteReader::LoadU32(r.data() + 4)) << 32;
            if (stored != id) continue;
            c->SetComplete(r[8] != 0);
            // A damaged field without its NUL stops at the field's end.
            const char *text = reinterpret_cast<const char *>(r.data() + kSubtitleOffset);
            c->subtitle.assign(text, strnlen(text, kSubtitleSize));
            break;
        }
    }
}

}  // namespace Challenge
