#include "Engine/XAnimGroup.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "System/SystemModulePlatform.h"
#include "Util/ByteReader.h"

namespace {

// Whether a key table of count entries of keySize bytes at offset from the
// record's start lies within [recordStart, recordEnd).
bool TableFits(uint64_t recordStart, uint64_t recordEnd, uint32_t offset, uint32_t count, uint32_t keySize) {
    uint64_t first = recordStart + offset;
    return first >= recordStart && first + uint64_t(count) * keySize <= recordEnd;
}

}  // namespace

XAnimGroup::XAnimGroup(boost::shared_array<unsigned char> block_, unsigned int size_) : block(block_), size(size_) {
    Read();
}

void XAnimGroup::Read() {
    if (size < kXAnimMagicSize || !block) {
        if (gPlatform) gPlatform->DebugError("ERROR, XAN file is empty\n");
        return;
    }
    unsigned char *bytes = block.get();
    if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0) {
        if (gPlatform) gPlatform->DebugError("ERROR: Multiple XAnimGroups constructed from the same memory block\n");
        return;
    }
    if (memcmp(bytes, XANIM_FILE_VERSION, kXAnimMagicSize) != 0) {
        if (gPlatform) gPlatform->DebugError("ERROR: XAnimGroup data is invalid or wrong version\n");
        return;
    }
    // Marks the block as taken: a second group over it stops above.
    memset(bytes, 0, kXAnimMagicSize);

    try {
        ReadRecords(bytes);
    } catch (const std::bad_alloc &) {
        if (gPlatform) gPlatform->DebugError("ERROR: XAN file needs more memory than there is; it is not used\n");
        Clear();
    }
}

void XAnimGroup::ReadRecords(const unsigned char *bytes) {
    // Each record's name hash and its place in the file. The map is built
    // once at the end from these, sorted: inserting each record at its
    // place as it comes would take time growing with the square of the count.
    typedef std::pair<unsigned long long, size_t> Key;
    std::vector<Key> keys;
    keys.reserve(size / kXAnimRecordHeaderSize);

    // Over keys sorted by hash, then place: the first name, in file order,
    // that an earlier record already has.
    auto repeatedName = [&](const std::vector<Key> &sorted) -> const char * {
        size_t first = sorted.size();
        for (size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i].first == sorted[i - 1].first && sorted[i].second < first) first = sorted[i].second;
        return first < sorted.size() ? mRecords[first].name : nullptr;
    };
    auto sayRepeated = [&](const char *name) {
        if (gPlatform) gPlatform->DebugError("ERROR: XAN file contains more than one anim named '%s'\n", name);
        Clear();
    };
    // A failure met on the walk counts after any repeated name before it,
    // as if each record had been checked in turn.
    auto fail = [&](const char *message) {
        std::vector<Key> sorted(keys);
        std::sort(sorted.begin(), sorted.end());
        if (const char *name = repeatedName(sorted)) return sayRepeated(name);
        if (gPlatform) gPlatform->DebugError("%s", message);
        Clear();
    };

    const uint64_t end = size;
    ByteReader in(bytes, size);
    in.Seek(kXAnimMagicSize);
    while (in.Remaining() > 0) {
        const uint64_t at = in.Offset();
        // Nothing of a record is read before it is known to lie in the block.
        const unsigned char *record = in.Take(kXAnimRecordHeaderSize);
        if (!record) return fail("ERROR: XAN file was too short!\n");
        const char *name = reinterpret_cast<const char *>(record);
        if (name[0] == '\0' || name[kXAnimNameSize - 1] != '\0')
            return fail("ERROR: XAN file is mangled (anim name is gibberish)\n");
        XAnimData data;
        data.name = name;
        ByteReader header(record, kXAnimRecordHeaderSize);
        header.Seek(264);
        uint32_t posOffset = 0, rotOffset = 0;
        header.U32(data.numPosKeys);
        header.U32(data.numRotKeys);
        header.U32(posOffset);
        header.U32(rotOffset);

        // The walk goes by the counts; the tables are found by their offsets
        // and must lie inside the record.
        const uint64_t next = at + kXAnimRecordHeaderSize + uint64_t(data.numPosKeys) * sizeof(XAnimPosKey) +
                              uint64_t(data.numRotKeys) * sizeof(XAnimRotKey);
        bool fits = next <= end;
        if (fits && data.numPosKeys)
            fits = TableFits(at, next, posOffset, data.numPosKeys, sizeof(XAnimPosKey));
        if (fits && data.numRotKeys)
            fits = TableFits(at, next, rotOffset, data.numRotKeys, sizeof(XAnimRotKey));
        if (!fits) return fail("ERROR: XAN file was too short!\n");
        data.posKeys = data.numPosKeys ? record + posOffset : nullptr;
        data.rotKeys = data.numRotKeys ? record + rotOffset : nullptr;

        keys.push_back(std::make_pair(HashName(name), mRecords.size()));
        mRecords.push_back(data);
        in.Seek(size_t(next));
    }
    std::sort(keys.begin(), keys.end());
    if (const char *name = repeatedName(keys)) return sayRepeated(name);
    std::vector<UtilMap<std::string, XAnimData *>::Pair> pairs;
    pairs.reserve(keys.size());
    for (const Key &key : keys) pairs.push_back(std::make_pair(key.first, &mRecords[key.second]));
    anims.SetAll(pairs);
}

XAnimData *XAnimGroup::Get(const std::string &name) {
    XAnimData *anim = nullptr;
    if (!anims.Get(name, anim)) {
        if (gPlatform) gPlatform->DebugError("ERROR: Unknown Xanim '%s'\n", name.c_str());
        return nullptr;
    }
    return anim;
}

void XAnimGroup::Clear() {
    anims.Clear();
    mRecords.clear();
    block.reset();
}
