#pragma once
// Writers of the sound formats: sample banks, the event project and plain
// WAV files. All numbers are little-endian.
//
// Bank ("TVSB", version 1):
//   0  "TVSB"  4 version  8 sample count  12 file size
//   16 sample table, 24 bytes each: name offset, name length, sample rate,
//      channels (u16, 1 or 2), bits (u16, 16), frame count, data offset
//   then names and 16-bit PCM data (interleaved, 2-byte aligned).
// Event project ("TVEP", version 1):
//   0  "TVEP"  4 version  8 file size  12 name offset  16 name length
//   20 bank count  24 category count  28 event count
//   32 banks, 8 bytes each: name offset, name length
//      categories, 12 bytes each: name offset, name length, parent index
//      (category 0 is "master" with parent 0xFFFFFFFF; every other parent
//      comes before its child)
//      events, 32 bytes each: path offset, path length, bank index, sample
//      name offset, sample name length, volume (f32), flags (1 = 3-D,
//      2 = loop), category index
//   then the strings.
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

struct BankSample {
    std::string name;
    uint32_t rate = 22050;
    uint16_t channels = 1;
    // Interleaved frames.
    std::vector<int16_t> pcm;
};

std::string WriteSoundBank(const std::vector<BankSample> &samples);

enum : uint32_t {
    kSoundEvent3D = 1,
    kSoundEventLoop = 2,
};

struct ProjectCategory {
    std::string name;
    // Empty: below "master".
    std::string parent;
};

struct ProjectEvent {
    // Below the project, e.g. "UI/Press".
    std::string path;
    std::string bank;
    std::string sample;
    float volume = 1.0f;
    uint32_t flags = 0;
    // Empty: "master".
    std::string category;
};

// Banks are listed in the order the events first name them. Categories
// must name parents listed before them. Throws std::invalid_argument on an
// unknown parent or category.
std::string WriteEventProject(const std::string &projectName, const std::vector<ProjectCategory> &categories,
                              const std::vector<ProjectEvent> &events);

// A canonical 16-bit PCM WAV file.
std::string WriteWav(uint32_t rate, uint16_t channels, const std::vector<int16_t> &pcm);

}  // namespace formats
