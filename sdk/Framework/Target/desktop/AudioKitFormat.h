#pragma once
// Readers of the audio kit's two files: sample banks ("TVSB") and the event
// project ("TVEP"). Both read from memory and copy nothing but the tables;
// every count, offset and length is checked against the bytes given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audiokit {

struct BankSampleView {
    std::string name;
    uint32_t rate;
    uint32_t channels;
    uint32_t frames;
    // Little-endian 16-bit frames inside the bank's bytes.
    const uint8_t *pcm;
};

// The largest bank the game reads: each is held in memory whole.
constexpr size_t kMaxSoundBankBytes = size_t(5) << 19;  // 2.5 MiB

// False with a reason when the bytes are not a whole, sound bank.
bool ParseSoundBank(const uint8_t *data, size_t size, std::vector<BankSampleView> &samples, std::string &error);

struct ProjectCategoryDef {
    std::string name;
    // -1 for "master", otherwise an earlier category.
    int parent;
};

enum : uint32_t {
    kEventFlag3D = 1,
    kEventFlagLoop = 2,
};

struct ProjectEventDef {
    std::string path;
    uint32_t bank;
    std::string sample;
    float volume;
    uint32_t flags;
    uint32_t category;
};

struct ProjectDef {
    std::string name;
    std::vector<std::string> banks;
    std::vector<ProjectCategoryDef> categories;
    std::vector<ProjectEventDef> events;
};

bool ParseEventProject(const uint8_t *data, size_t size, ProjectDef &project, std::string &error);

// The 16-bit sample at index (frame x channels + channel).
inline int16_t ReadPcm(const uint8_t *pcm, size_t index) {
    return int16_t(uint16_t(pcm[2 * index]) | uint16_t(pcm[2 * index + 1]) << 8);
}

}  // namespace audiokit
