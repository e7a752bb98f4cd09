/*
 * Checks the parsers for sound banks and event projects against bytes built by the writers in
 * formats. The round-trip tests write a small known file, parse it and compare the fields. The
 * damage tests start from a good file, change one 32-bit field at a known offset or pass a shorter
 * length, and expect the parser to return false. Those offsets repeat the file layout by hand, so
 * a change of layout must be carried into them too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Target/desktop/AudioKitFormat.h"
#include "formats/SoundBankWriter.h"
#include "kit/SoundFiles.h"

using namespace audiokit;

namespace {

// The pointer looks into the string's own storage, so the string must outlive it and must not be
// resized meanwhile.
const uint8_t *Bytes(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }

// Stores the value lowest byte first: 0x42535646 becomes 46 56 53 42. The string keeps its length,
// so at + 3 must lie inside it.
void Poke32(std::string &s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Stereo values are interleaved, so its four numbers make two frames, while the three mono numbers
// make three. The last two are the limits of a 16-bit sample.
std::string TwoSampleBank() {
    formats::BankSample mono{"mono", 22050, 1, {1, -2, 3}};
    formats::BankSample stereo{"stereo", 44100, 2, {100, -100, 32767, -32768}};
    return formats::WriteSoundBank({mono, stereo});
}

}  // namespace

TEST(AudioKitFormat, BankReadsBackWhatWasWritten) {
    std::string bank = TwoSampleBank();
    std::vector<BankSampleView> samples;
    std::string error;
    ASSERT_TRUE(ParseSoundBank(Bytes(bank), bank.size(), samples, error)) << error;
    ASSERT_EQ(2u, samples.size());
    EXPECT_EQ("mono", samples[0].name);
    EXPECT_EQ(22050u, samples[0].rate);
    EXPECT_EQ(1u, samples[0].channels);
    EXPECT_EQ(3u, samples[0].frames);
    EXPECT_EQ(-2, ReadPcm(samples[0].pcm, 1));
    EXPECT_EQ("stereo", samples[1].name);
    EXPECT_EQ(2u, samples[1].frames);
    // ReadPcm counts single values, not frames: index 3 is the second channel of the second frame.
    EXPECT_EQ(-32768, ReadPcm(samples[1].pcm, 3));
    // Samples point into the bytes given: nothing is copied.
    EXPECT_GE(samples[1].pcm, Bytes(bank));
    // Since the views borrow the bank's bytes, the bank has to stay alive as long as the samples
    // are used.
    EXPECT_LT(samples[1].pcm, Bytes(bank) + bank.size());
}

TEST(AudioKitFormat, DamagedBanksAreRefused) {
    const std::string good = TwoSampleBank();
    // Table entry 0 starts at 16: name offset, name length, rate, channels|bits, frames, data offset.
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"magic", 0, 0x42535646},
        {"version", 4, 2},
        {"sample count past the file", 8, 0x10000000},
        {"file size", 12, uint32_t(good.size() + 1)},
        {"name past the file", 16, uint32_t(good.size())},
        {"empty name", 20, 0},
        {"rate", 24, 0},
        {"three channels", 28, 3 | (16u << 16)},
        {"eight bits", 28, 1 | (8u << 16)},
        {"frames past the file", 32, 0x7FFFFFFF},
        {"odd data offset", 36, 17},
        {"data offset past the file", 36, 0xFFFFFFFE},
    };
    // One field is wrong per case, the rest staying valid. Channels sit in the low half of their
    // word and bits in the high half, so three channels at 16 bits is 0x00100003. The offset
    // 0xFFFFFFFE is even, so oddness cannot be what refuses it; adding the mono sample's 6 bytes
    // in 32 bits would wrap to 4 and seem to fit.
    for (const Case &c : cases) {
        std::string bad = good;
        Poke32(bad, c.at, c.value);
        std::vector<BankSampleView> samples;
        std::string error;
        EXPECT_FALSE(ParseSoundBank(Bytes(bad), bad.size(), samples, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Every shorter prefix is refused.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<BankSampleView> samples;
        std::string error;
        EXPECT_FALSE(ParseSoundBank(Bytes(good), n, samples, error)) << n;
    }
}

TEST(AudioKitFormat, ProjectReadsBackWhatWasWritten) {
    std::vector<formats::ProjectCategory> categories{{"music", ""}, {"Game", ""}, {"Weapons", "Game"}};
    std::vector<formats::ProjectEvent> events{
        {"UI/Press", "A.fsb", "press", 0.5f, 0, ""},
        {"Weapons/Gun/Shot", "B.fsb", "shot", 1.0f, formats::kSoundEvent3D | formats::kSoundEventLoop, "Weapons"},
    };
    std::string bytes = formats::WriteEventProject("tolvane", categories, events);
    ProjectDef project;
    std::string error;
    ASSERT_TRUE(ParseEventProject(Bytes(bytes), bytes.size(), project, error)) << error;
    EXPECT_EQ("tolvane", project.name);
    EXPECT_EQ((std::vector<std::string>{"A.fsb", "B.fsb"}), project.banks);
    // Three categories were written but four come back: master is put first at index 0, with
    // parent -1. That makes music 1, Game 2 and Weapons 3, hence the parent 2 below.
    ASSERT_EQ(4u, project.categories.size());
    EXPECT_EQ("master", project.categories[0].name);
    EXPECT_EQ(-1, project.categories[0].parent);
    EXPECT_EQ("Weapons", project.categories[3].name);
    EXPECT_EQ(2, project.categories[3].parent);
    ASSERT_EQ(2u, project.events.size());
    EXPECT_EQ("UI/Press", project.events[0].path);
    // An event written with an empty category name lands in master.
    EXPECT_EQ(0u, project.events[0].category);
    EXPECT_FLOAT_EQ(0.5f, project.events[0].volume);
    EXPECT_EQ("shot", project.events[1].sample);
    EXPECT_EQ(1u, project.events[1].bank);
    // Written with the writer's flag constants and compared with the parser's own, so both sets
    // must keep the same bits.
    EXPECT_EQ(uint32_t(kEventFlag3D | kEventFlagLoop), project.events[1].flags);
    EXPECT_EQ(3u, project.events[1].category);
}

TEST(AudioKitFormat, DamagedProjectsAreRefused) {
    const std::string good = testkit::SoundProjectBytes();
    ProjectDef project;
    std::string error;
    ASSERT_TRUE(ParseEventProject(Bytes(good), good.size(), project, error)) << error;
    // The tables: banks at 32 (8 bytes each), then categories (12), then events (32).
    const size_t categories = 32 + 8 * project.banks.size();
    // Both offsets depend on the counts just parsed. With two banks and four categories, for
    // example, categories start at 48 and events at 96.
    const size_t events = categories + 12 * project.categories.size();
    float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nanBits;
    // Copies the bit pattern, because Poke32 takes an integer and a plain conversion would not
    // keep the NaN.
    memcpy(&nanBits, &nan, 4);
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"magic", 0, 0},
        {"version", 4, 7},
        {"file size", 8, 3},
        {"bank count past the file", 20, 0x01000000},
        {"no categories", 24, 0},
        {"event count past the file", 28, 0xFFFFFFFF},
        {"master with a parent", categories + 8, 0},
        {"parent after the child", categories + 12 + 8, 2},
        {"event without its bank", events + 8, uint32_t(project.banks.size())},
        {"event without its category", events + 28, uint32_t(project.categories.size())},
        {"volume not a number", events + 20, nanBits},
        {"unknown flags", events + 24, 8},
    };
    // An index equal to its table's count is the first one out of range. A parent must stand
    // before its child, so category 1 naming 2 is refused; this order also rules out loops.
    for (const Case &c : cases) {
        std::string bad = good;
        Poke32(bad, c.at, c.value);
        ProjectDef out;
        EXPECT_FALSE(ParseEventProject(Bytes(bad), bad.size(), out, error)) << c.what;
    }
    // The second event named by the first one's path.
    std::string twice = good;
    // Only the first 8 bytes of the 32-byte entry are copied, so the second event keeps its other
    // fields. The exact error checked below shows that the repeated path is the cause.
    memcpy(&twice[events + 32], &good[events], 8);
    EXPECT_FALSE(ParseEventProject(Bytes(twice), twice.size(), project, error));
    EXPECT_EQ("event named twice", error);
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(ParseEventProject(Bytes(good), n, project, error)) << n;
}

TEST(AudioKitFormat, BankNamesStayInTheMediaFolder) {
    // The writer accepts these names, so refusing them falls to the parser. The event uses master
    // and is otherwise ordinary, and the error text confirms that the bank name was the reason.
    for (const char *bank : {".", "..", "../Player.fsb", "/etc/passwd", "sub/Player.fsb"}) {
        std::string bytes = formats::WriteEventProject("tolvane", {}, {{"UI/Click", bank, "click", 1.0f, 0, ""}});
        ProjectDef project;
        std::string error;
        EXPECT_FALSE(ParseEventProject(Bytes(bytes), bytes.size(), project, error)) << bank;
        EXPECT_EQ("bad bank name", error) << bank;
    }
}
