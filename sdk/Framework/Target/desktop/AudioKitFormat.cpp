/*
 * Turns the bytes of a sample bank or an event project into tables, refusing malformed input with
 * a short reason. Both parsers check the header through Reader, then prove that the declared
 * tables fit the file, then walk fixed-size entries whose strings are offset and length pairs into
 * the same bytes. Sample views point into the caller's buffer, which must outlive them. After a
 * failure the output can hold the entries accepted so far, so the returned bool has to be checked
 * first.
 */
#include "Target/desktop/AudioKitFormat.h"

#include <cmath>
#include <cstring>
#include <set>

namespace audiokit {

namespace {

class Reader {
public:
    Reader(const uint8_t *data, size_t size) : mData(data), mSize(size) {}

    // False (v untouched) when the field runs past the file: every read is checked.
    [[nodiscard]] bool U32(size_t at, uint32_t &v) const {
        // Compares what is left rather than at + 4, which could wrap for a huge offset. In a
        // 10-byte file, at = 6 passes with 4 bytes left and at = 7 fails.
        if (at > mSize || mSize - at < 4) return false;
        v = uint32_t(mData[at]) | uint32_t(mData[at + 1]) << 8 | uint32_t(mData[at + 2]) << 16 |
            uint32_t(mData[at + 3]) << 24;
        return true;
    }
    [[nodiscard]] bool U16(size_t at, uint32_t &v) const {
        if (at > mSize || mSize - at < 2) return false;
        v = uint32_t(mData[at]) | uint32_t(mData[at + 1]) << 8;
        return true;
    }
    // A string given by an offset and length field pair at `at`.
    bool String(size_t at, std::string &out, size_t maxLength) const {
        uint32_t offset, length;
        if (!U32(at, offset) || !U32(at + 4, length)) return false;
        // An empty string is refused, which lets callers use front() and back() on the result. The
        // length is checked before the copy, so a false length can't cause a large allocation.
        if (length == 0 || length > maxLength || !Holds(offset, length)) return false;
        out.assign(reinterpret_cast<const char *>(mData + offset), length);
        return out.find('\0') == std::string::npos;
    }
    // The offset test comes first because mSize - offset would wrap without it. The 64-bit
    // parameters take a count times an entry size without overflow.
    bool Holds(uint64_t offset, uint64_t length) const { return offset <= mSize && length <= mSize - offset; }
    // The magic, the version and the file size field at sizeAt.
    bool Header(const char *magic, size_t sizeAt, std::string &error) const {
        uint32_t version, fileSize;
        // The 16-byte minimum covers the magic compared here and the size field, which sits at 8
        // or 12 depending on the kind.
        if (mSize < 16 || memcmp(mData, magic, 4) != 0) return Fail(error, "not a file of this kind");
        if (!U32(4, version) || version != 1) return Fail(error, "unknown version");
        if (!U32(sizeAt, fileSize) || fileSize != mSize) return Fail(error, "file size does not match");
        return true;
    }
    static bool Fail(std::string &error, const char *why) {
        error = why;
        return false;
    }

    const uint8_t *mData;
    size_t mSize;
};

const size_t kMaxName = 255;

}  // namespace

bool ParseSoundBank(const uint8_t *data, size_t size, std::vector<BankSampleView> &samples, std::string &error) {
    samples.clear();
    Reader r(data, size);
    if (!r.Header("TVSB", 12, error)) return false;
    uint32_t count;
    if (!r.U32(8, count)) return Reader::Fail(error, "truncated header");
    const size_t kEntry = 24;
    // A 64-byte file has 48 bytes after the header, so a count of 2 passes and 3 (72 bytes) fails.
    // This also keeps the reserve below in proportion to the file.
    if (!r.Holds(16, uint64_t(count) * kEntry)) return Reader::Fail(error, "sample count exceeds the file");
    samples.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = 16 + i * kEntry;
        BankSampleView s;
        uint32_t bits, dataOffset;
        if (!r.String(at, s.name, kMaxName)) return Reader::Fail(error, "bad sample name");
        if (!r.U32(at + 8, s.rate) || !r.U16(at + 12, s.channels) || !r.U16(at + 14, bits) ||
            !r.U32(at + 16, s.frames) || !r.U32(at + 20, dataOffset))
            return Reader::Fail(error, "truncated sample entry");
        if (s.rate < 1000 || s.rate > 192000) return Reader::Fail(error, "bad sample rate");
        if (s.channels < 1 || s.channels > 2 || bits != 16) return Reader::Fail(error, "unsupported sample format");
        if (dataOffset & 1) return Reader::Fail(error, "misaligned sample data");
        // The product is taken in 64 bits, since frames alone may fill 32. For example, 1000
        // stereo frames need 4000 bytes from dataOffset on.
        if (!r.Holds(dataOffset, uint64_t(s.frames) * s.channels * 2))
            return Reader::Fail(error, "sample data exceeds the file");
        s.pcm = data + dataOffset;
        samples.push_back(s);
    }
    return true;
}

bool ParseEventProject(const uint8_t *data, size_t size, ProjectDef &project, std::string &error) {
    project = ProjectDef();
    Reader r(data, size);
    if (!r.Header("TVEP", 8, error)) return false;
    uint32_t banks, categories, events;
    if (!r.String(12, project.name, kMaxName) || project.name.find('/') != std::string::npos)
        return Reader::Fail(error, "bad project name");
    if (!r.U32(20, banks) || !r.U32(24, categories) || !r.U32(28, events))
        return Reader::Fail(error, "truncated header");
    // Banks take 8 bytes each, categories 12 and events 32, in that order after the header. With
    // 2, 3 and 10 of them that is 16 + 36 + 320 = 372 bytes.
    const uint64_t tables = uint64_t(banks) * 8 + uint64_t(categories) * 12 + uint64_t(events) * 32;
    if (!r.Holds(32, tables)) return Reader::Fail(error, "counts exceed the file");
    if (categories == 0) return Reader::Fail(error, "no master category");
    size_t at = 32;
    for (uint32_t i = 0; i < banks; ++i, at += 8) {
        std::string name;
        // A bank is a file of the media folder itself, never a path out of it.
        if (!r.String(at, name, kMaxName) || name.find('/') != std::string::npos || name == "." || name == "..")
            return Reader::Fail(error, "bad bank name");
        project.banks.push_back(name);
    }
    std::set<std::string> seen;
    for (uint32_t i = 0; i < categories; ++i, at += 12) {
        ProjectCategoryDef c;
        uint32_t parent;
        if (!r.String(at, c.name, kMaxName)) return Reader::Fail(error, "bad category name");
        if (!r.U32(at + 8, parent)) return Reader::Fail(error, "truncated category");
        // A parent must come before its child, so the links form a tree rooted at entry 0 and
        // can't loop. Category 2 may name 0 or 1, but not itself.
        if (i == 0 ? (c.name != "master" || parent != 0xFFFFFFFFu) : parent >= i)
            return Reader::Fail(error, "bad category parent");
        if (!seen.insert(c.name).second) return Reader::Fail(error, "category named twice");
        c.parent = i == 0 ? -1 : int(parent);
        project.categories.push_back(c);
    }
    // The set is reused for event paths, so an event may share its name with a category.
    seen.clear();
    for (uint32_t i = 0; i < events; ++i, at += 32) {
        ProjectEventDef e;
        uint32_t volumeBits;
        if (!r.String(at, e.path, 1024) || e.path.front() == '/' || e.path.back() == '/' ||
            e.path.find("//") != std::string::npos)
            return Reader::Fail(error, "bad event path");
        if (!r.U32(at + 8, e.bank)) return Reader::Fail(error, "truncated event");
        if (!r.String(at + 12, e.sample, kMaxName)) return Reader::Fail(error, "bad sample name");
        if (!r.U32(at + 20, volumeBits) || !r.U32(at + 24, e.flags) || !r.U32(at + 28, e.category))
            return Reader::Fail(error, "truncated event");
        memcpy(&e.volume, &volumeBits, 4);
        // Bank and category are indexes into the tables read above, so a value equal to the count
        // is already out of range.
        if (e.bank >= banks) return Reader::Fail(error, "event names no bank");
        if (e.category >= categories) return Reader::Fail(error, "event names no category");
        // NaN would pass both range comparisons, so it needs the isfinite test.
        if (!std::isfinite(e.volume) || e.volume < 0.0f || e.volume > 16.0f)
            return Reader::Fail(error, "bad event volume");
        if (e.flags & ~uint32_t(kEventFlag3D | kEventFlagLoop)) return Reader::Fail(error, "unknown event flags");
        if (!seen.insert(e.path).second) return Reader::Fail(error, "event named twice");
        project.events.push_back(e);
    }
    return true;
}

}  // namespace audiokit
