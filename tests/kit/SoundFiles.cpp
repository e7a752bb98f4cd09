/*
 * Builds a small event project and its sample banks in memory, then writes them out as files. The
 * project's event table points at samples by bank file name and sample name, and the bank table
 * makes those samples, so a rename in one must be made in the other.
 */
#include "kit/SoundFiles.h"

#include <fstream>
#include <vector>

#include "formats/SoundBankWriter.h"

namespace testkit {

namespace {

formats::BankSample Level(const char *name, size_t frames) {
    formats::BankSample s;
    s.name = name;
    s.rate = 22050;
    s.channels = 1;
    // The sample is mono, so one value is one frame; 16384 is half of 32768, which gives the level
    // of 0.5.
    s.pcm.assign(frames, 16384);
    return s;
}

}  // namespace

std::string SoundProjectBytes() {
    using formats::kSoundEvent3D;
    using formats::kSoundEventLoop;
    std::vector<formats::ProjectCategory> categories{{"music", ""}, {"Game", ""}};
    // Music/Sting plays the click sample again under another category, so changing that sample
    // changes two events.
    std::vector<formats::ProjectEvent> events{
        {"UI/Click", "DoNotCompress.fsb", "click", 1.0f, 0, ""},
        {"Music/Theme", "DoNotCompress.fsb", "theme", 1.0f, kSoundEventLoop, "music"},
        {"Music/Sting", "DoNotCompress.fsb", "click", 1.0f, 0, "music"},
        {"Player/Pain", "Player.fsb", "pain", 1.0f, 0, "Game"},
        {"Weapons/Hum", "Weapons.fsb", "hum", 1.0f, kSoundEvent3D | kSoundEventLoop, "Game"},
        {"Weapons/Shot", "Weapons.fsb", "shot", 1.0f, kSoundEvent3D, "Game"},
        {"Monsters/Growl", "Monsters.fsb", "growl", 1.0f, kSoundEvent3D, "Game"},
        {"Music/Hall", "MusicHall.fsb", "hall", 1.0f, kSoundEventLoop, "music"},
        {"Music/Vault", "MusicVault.fsb", "vault", 1.0f, kSoundEventLoop, "music"},
    };
    return formats::WriteEventProject("tolvane", categories, events);
}

std::map<std::string, std::string> SoundBankBytes() {
    return {
        {"DoNotCompress.fsb", formats::WriteSoundBank({Level("click", 100), Level("theme", 2205)})},
        {"Player.fsb", formats::WriteSoundBank({Level("pain", 100)})},
        {"Weapons.fsb", formats::WriteSoundBank({Level("hum", 2205), Level("shot", 4410)})},
        {"Monsters.fsb", formats::WriteSoundBank({Level("growl", 100)})},
        {"MusicHall.fsb", formats::WriteSoundBank({Level("hall", 2205)})},
        {"MusicVault.fsb", formats::WriteSoundBank({Level("vault", 2205)})},
    };
}

void WriteSoundFiles(const std::string &folder) {
    std::ofstream(folder + "tolvane.fev", std::ios::binary) << SoundProjectBytes();
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete when the function returns.
    for (const auto &bank : SoundBankBytes()) std::ofstream(folder + bank.first, std::ios::binary) << bank.second;
}

}  // namespace testkit
