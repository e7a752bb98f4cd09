// The game's sounds as the build made them (the build's own resource
// folder): each kind of sound at the level the table of levels gives it
// (content/sounds.md, "The mix"), and the music's tracks each a mood of its
// own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "System/SystemModuleFileDesktop.h"
#include "System/SystemModuleSoundDesktop.h"
#include "Target/desktop/AudioKitFormat.h"
#include "kit/DebugCapture.h"
#include "kit/TempDir.h"

namespace {

// The table of levels: each kind's loudest peak in dBFS as it plays alone,
// a 3-D sound ahead at the distance where sounds start to fall off.
struct KindLevel {
    const char *kind;
    double peak;
    // "At most": no sound of the kind need reach it.
    bool atMost;
};
const KindLevel kLevels[] = {{"shots", -6, false},    {"monsters", -8, false}, {"pickups", -9, false},
                             {"interface", -10, false}, {"music", -14, false},  {"steps", -20, false},
                             {"the rest", -8, true}};

std::string KindOf(const std::string &path) {
    auto starts = [&path](const char *prefix) { return path.rfind(prefix, 0) == 0; };
    if (starts("Music/") || starts("BackgroundTracks/")) return "music";
    if (starts("Player/Step/")) return "steps";
    if (starts("Weapons/") && path.size() > 5 && path.compare(path.size() - 5, 5, "/Fire") == 0) return "shots";
    if (starts("Monsters/")) return "monsters";
    if (starts("Player/Pickup/")) return "pickups";
    if (starts("UI/")) return "interface";
    return "the rest";
}

double Decibels(double level) { return 20.0 * std::log10(std::max(level, 1e-9)); }

// The build's resource folder, with the game's file and sound modules on it.
class BuiltSounds : public ::testing::Test {
protected:
    void SetUp() override {
        saved = gFile;
        const char *data = getenv("TOLVANE_DATA");
        if (!data) GTEST_SKIP() << "no TOLVANE_DATA";
        folder = std::string(data) + "/";
        boost::shared_ptr<SystemModuleFileDesktop> files(new SystemModuleFileDesktop());
        gFile = files;
        testing::internal::CaptureStdout();
        files->SetBasePath(folder);
        testing::internal::GetCapturedStdout();
        std::string error;
        const std::string fev = testkit::ReadWholeFile(folder + "tolvane.fev");
        ASSERT_TRUE(audiokit::ParseEventProject(reinterpret_cast<const uint8_t *>(fev.data()), fev.size(), project,
                                                error))
            << error;
    }
    void TearDown() override { gFile = saved; }
    // The one sample of a music bank, mono.
    std::vector<float> Track(const std::string &bank) {
        banks[bank] = testkit::ReadWholeFile(folder + bank);
        const std::string &bytes = banks[bank];
        std::vector<audiokit::BankSampleView> samples;
        std::string error;
        EXPECT_TRUE(audiokit::ParseSoundBank(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), samples,
                                             error))
            << bank << ": " << error;
        std::vector<float> pcm;
        if (samples.size() != 1 || samples[0].channels != 1) return pcm;
        // Made at the game's own rate, 22,050 a second, as the lengths below read it.
        EXPECT_EQ(samples[0].rate, 22050u) << bank;
        for (uint32_t i = 0; i < samples[0].frames; ++i) pcm.push_back(audiokit::ReadPcm(samples[0].pcm, i) / 32768.0f);
        return pcm;
    }

    std::string folder;
    audiokit::ProjectDef project;
    std::map<std::string, std::string> banks;
    boost::shared_ptr<SystemModuleFile> saved;
    testkit::DebugCapture debug;
};

// The long-term average spectrum of a track: the power of Hann windows of
// 4096 samples, half overlapping, averaged over the loop, in dB, for the
// bins from 50 Hz to 5 kHz.
std::vector<double> AverageSpectrum(const std::vector<float> &pcm, double rate) {
    const size_t n = 4096;
    std::vector<double> power(n / 2 + 1, 0.0), window(n);
    const double pi = 3.14159265358979323846;
    for (size_t i = 0; i < n; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n - 1));
    size_t count = 0;
    std::vector<std::complex<double>> x(n);
    for (size_t start = 0; start + n < pcm.size(); start += n / 2, ++count) {
        for (size_t i = 0; i < n; ++i) x[i] = pcm[start + i] * window[i];
        // Radix-2 in place: bit reversal, then the butterflies.
        for (size_t i = 1, j = 0; i < n; ++i) {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(x[i], x[j]);
        }
        for (size_t len = 2; len <= n; len <<= 1) {
            const std::complex<double> turn = std::polar(1.0, -2.0 * pi / double(len));
            for (size_t i = 0; i < n; i += len) {
                std::complex<double> w(1.0);
                for (size_t k = 0; k < len / 2; ++k, w *= turn) {
                    const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
                    x[i + k] = a + b;
                    x[i + k + len / 2] = a - b;
                }
            }
        }
        for (size_t k = 0; k <= n / 2; ++k) power[k] += std::norm(x[k]);
    }
    std::vector<double> spectrum;
    for (size_t k = 0; k <= n / 2; ++k) {
        const double hz = double(k) * rate / double(n);
        if (hz >= 50.0 && hz <= 5000.0) spectrum.push_back(10.0 * std::log10(power[k] / double(count) + 1e-12));
    }
    return spectrum;
}

double Correlation(const std::vector<double> &a, const std::vector<double> &b) {
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= double(a.size());
    mb /= double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

}  // namespace

// Each kind of sound peaks where the table puts it: the shots loudest, then
// the monsters, the pickups, the interface, the music, and the footsteps
// well under the music's loudest note; no sound louder than its kind.
TEST_F(BuiltSounds, EveryKindOfSoundSitsAtItsLevel) {
    const std::string setUp = debug.Prints();
    SystemModuleSoundDesktop sound(audiokit::kOutputNone);
    ASSERT_TRUE(sound.IsValid());
    sound.LoadPersistentData();
    ASSERT_NE(sound.Project(), nullptr);
    sound.SetListenerPos(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    const Vector3 ahead(0, 0, audiokit::EventSystem::kMinDistance);
    std::map<std::string, double> loudest;
    std::vector<int16_t> mix(2 * 4096);
    for (const audiokit::ProjectEventDef &e : project.events) {
        SCOPED_TRACE(e.path);
        const std::string kind = KindOf(e.path);
        boost::shared_ptr<SoundInstance> playing = (e.flags & audiokit::kEventFlag3D)
                                                       ? sound.PlaySoundEx(e.path.c_str(), ahead)
                                                       : sound.PlaySoundEx(e.path.c_str());
        ASSERT_TRUE(playing && !playing->IsFinished());
        // A one-shot to its end; a loop for two seconds, a track for its pass.
        const size_t most = kind == "music" ? size_t(38.5 * 22050) : (e.flags & audiokit::kEventFlagLoop) ? 2 * 22050
                                                                                                              : 8 * 22050;
        int peak = 0;
        for (size_t done = 0; done < most && !playing->IsFinished(); done += 4096) {
            sound.Kit()->Render(mix.data(), 4096);
            for (int16_t v : mix) peak = std::max(peak, std::abs(int(v)));
        }
        EXPECT_TRUE(playing->IsFinished() || (e.flags & audiokit::kEventFlagLoop)) << "a one-shot of 8 s or more";
        playing->Stop(true);
        sound.Kit()->Render(mix.data(), 16);
        const double db = Decibels(peak / 32767.0);
        loudest[kind] = std::max(loudest.count(kind) ? loudest[kind] : -200.0, db);
        for (const KindLevel &level : kLevels) {
            if (kind == level.kind) {
                EXPECT_LE(db, level.peak + 0.5) << kind;
            }
        }
    }
    for (const KindLevel &level : kLevels) {
        SCOPED_TRACE(level.kind);
        ASSERT_TRUE(loudest.count(level.kind));
        if (!level.atMost) {
            EXPECT_NEAR(loudest[level.kind], level.peak, 1.0);
        }
        std::printf("%-10s loudest peak %6.1f dBFS\n", level.kind, loudest[level.kind]);
    }
    EXPECT_LE(loudest["steps"], loudest["music"] - 6.0) << "footsteps under the music";
    EXPECT_EQ(debug.Prints(), setUp);
}

// Every track runs 32 to 38 seconds before it repeats, its last sample flows
// into its first, and every mood sounds its own: no two tracks' average
// spectra correlate above 0.85.
TEST_F(BuiltSounds, EveryTrackIsAMoodOfItsOwnAndJoinsItsLoop) {
    std::map<std::string, std::vector<double>> spectra;
    for (const audiokit::ProjectEventDef &e : project.events) {
        if (KindOf(e.path) != "music") continue;
        SCOPED_TRACE(e.path);
        const std::string bank = project.banks[e.bank];
        const std::vector<float> pcm = Track(bank);
        ASSERT_FALSE(pcm.empty());
        const double seconds = double(pcm.size()) / 22050.0;
        EXPECT_GE(seconds, 32.0);
        EXPECT_LE(seconds, 38.0);
        // The step across the seam is no bigger than the steps beside it.
        float near = 0;
        for (size_t i = 1; i < 200; ++i)
            near = std::max({near, std::fabs(pcm[i] - pcm[i - 1]), std::fabs(pcm[pcm.size() - i] - pcm[pcm.size() - i - 1])});
        EXPECT_LE(std::fabs(pcm.front() - pcm.back()), near);
        spectra[e.path] = AverageSpectrum(pcm, 22050.0);
    }
    EXPECT_EQ(spectra.size(), 8u);
    double most = 0;
    for (auto a = spectra.begin(); a != spectra.end(); ++a) {
        for (auto b = std::next(a); b != spectra.end(); ++b) {
            const double r = Correlation(a->second, b->second);
            most = std::max(most, r);
            EXPECT_LE(r, 0.85) << a->first << " and " << b->first;
        }
    }
    std::printf("the two most alike tracks' spectra correlate %.3f\n", most);
}
