// bankmaker build LIST OUTDIR   writes the event project and its banks
// bankmaker synth KIND OUT.wav  writes a synthesised sound (click, shot, music)
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/SoundBankWriter.h"

namespace {

const uint32_t kRate = 22050;

void WriteFile(const std::string &path, const std::string &bytes) {
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
}

int16_t Clamp(float v) { return int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, v)) * 32767.0f)); }

// Sounds of our own, made from sines and seeded noise.
std::vector<int16_t> Synth(const std::string &kind) {
    std::vector<int16_t> pcm;
    uint32_t noise = 12345;
    auto Noise = [&noise]() {
        noise = noise * 1664525u + 1013904223u;
        return float(noise >> 8) / float(1u << 23) - 1.0f;
    };
    const float kTau = 6.2831853f;
    if (kind == "click") {
        for (uint32_t i = 0; i < kRate / 20; ++i) {
            float t = float(i) / kRate;
            pcm.push_back(Clamp(0.6f * std::sin(kTau * 1800.0f * t) * std::exp(-t * 80.0f)));
        }
    } else if (kind == "shot") {
        for (uint32_t i = 0; i < kRate * 3 / 10; ++i) {
            float t = float(i) / kRate;
            float body = std::sin(kTau * 90.0f * t) * std::exp(-t * 12.0f);
            pcm.push_back(Clamp(0.7f * (0.6f * Noise() * std::exp(-t * 18.0f) + 0.4f * body)));
        }
    } else if (kind == "music") {
        // Two seconds of a four-note figure over a drone; loops seamlessly.
        const float notes[] = {220.0f, 277.18f, 329.63f, 277.18f};
        for (uint32_t i = 0; i < kRate * 2; ++i) {
            float t = float(i) / kRate;
            uint32_t step = i / (kRate / 2);
            float local = float(i % (kRate / 2)) / kRate;
            float lead = std::sin(kTau * notes[step] * t) * std::exp(-local * 4.0f);
            float drone = std::sin(kTau * 110.0f * t);
            pcm.push_back(Clamp(0.35f * lead + 0.15f * drone));
        }
    } else {
        throw std::runtime_error("unknown sound kind '" + kind + "' (click, shot, music)");
    }
    return pcm;
}

// Any WAV SDL reads, as 16-bit samples at its own rate, mono or stereo.
formats::BankSample LoadWav(const std::string &path) {
    SDL_AudioSpec spec;
    Uint8 *buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length))
        throw std::runtime_error("cannot read " + path + ": " + SDL_GetError());
    Uint8 channels = spec.channels > 2 ? 2 : spec.channels;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, channels, spec.freq) < 0) {
        SDL_FreeWAV(buffer);
        throw std::runtime_error("cannot convert " + path + ": " + SDL_GetError());
    }
    std::vector<Uint8> work(size_t(length) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::copy(buffer, buffer + length, work.begin());
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) throw std::runtime_error("cannot convert " + path);
    size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
    formats::BankSample sample;
    sample.rate = uint32_t(spec.freq);
    sample.channels = channels;
    sample.pcm.resize(bytes / 2);
    for (size_t i = 0; i < sample.pcm.size(); ++i)
        sample.pcm[i] = int16_t(uint16_t(work[2 * i]) | uint16_t(work[2 * i + 1]) << 8);
    return sample;
}

float Volume(const std::string &text, const std::string &where) {
    char *end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end || !std::isfinite(v) || v < 0.0f || v > 16.0f)
        throw std::runtime_error(where + "volume must be a number from 0 to 16, not '" + text + "'");
    return v;
}

std::string Stem(const std::string &file) {
    size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void Build(const std::string &listPath, const std::string &outDir) {
    std::ifstream in(listPath);
    if (!in) throw std::runtime_error("cannot read " + listPath);
    std::string folder = listPath.find('/') == std::string::npos ? "." : listPath.substr(0, listPath.rfind('/'));
    std::string projectName = "tolvane";
    std::vector<formats::ProjectCategory> categories;
    std::vector<formats::ProjectEvent> events;
    std::map<std::string, std::vector<formats::BankSample>> banks;
    std::map<std::string, std::string> sampleOfWav;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = listPath + ":" + std::to_string(number) + ": ";
        if (line.find('#') != std::string::npos) line.erase(line.find('#'));
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        if (keyword == "project") {
            if (!(words >> projectName) || projectName.find('/') != std::string::npos || projectName.size() > 255)
                throw std::runtime_error(where + "project needs a name without '/'");
        } else if (keyword == "category") {
            formats::ProjectCategory c;
            if (!(words >> c.name) || c.name.size() > 255) throw std::runtime_error(where + "category needs a name");
            words >> c.parent;
            categories.push_back(c);
        } else if (keyword == "event") {
            formats::ProjectEvent e;
            std::string wav, option;
            if (!(words >> e.path >> e.bank >> wav)) throw std::runtime_error(where + "event PATH BANK WAV [options]");
            // What the game's reader refuses is refused here, with the line.
            if (e.path.front() == '/' || e.path.back() == '/' || e.path.find("//") != std::string::npos ||
                e.path.size() > 1024)
                throw std::runtime_error(where + "bad event path '" + e.path + "'");
            if (e.bank.size() > 255 || Stem(wav).empty() || Stem(wav).size() > 255)
                throw std::runtime_error(where + "bank or sample name too long or empty");
            while (words >> option) {
                if (option == "3d")
                    e.flags |= formats::kSoundEvent3D;
                else if (option == "loop")
                    e.flags |= formats::kSoundEventLoop;
                else if (option.compare(0, 7, "volume=") == 0)
                    e.volume = Volume(option.substr(7), where);
                else if (option.compare(0, 9, "category=") == 0)
                    e.category = option.substr(9);
                else
                    throw std::runtime_error(where + "unknown option '" + option + "'");
            }
            std::string key = e.bank + "\n" + wav;
            if (!sampleOfWav.count(key)) {
                formats::BankSample sample = LoadWav(wav[0] == '/' ? wav : folder + "/" + wav);
                sample.name = Stem(wav);
                for (const auto &s : banks[e.bank])
                    if (s.name == sample.name) throw std::runtime_error(where + "two samples named " + sample.name);
                sampleOfWav[key] = sample.name;
                banks[e.bank].push_back(std::move(sample));
            }
            e.sample = sampleOfWav[key];
            events.push_back(e);
        } else {
            throw std::runtime_error(where + "unknown line '" + keyword + "'");
        }
    }
    // The project first: it refuses unknown categories before anything is written.
    std::string project = formats::WriteEventProject(projectName, categories, events);
    for (const auto &bank : banks) WriteFile(outDir + "/" + bank.first, formats::WriteSoundBank(bank.second));
    WriteFile(outDir + "/" + projectName + ".fev", project);
    printf("bankmaker: %zu events in %zu banks\n", events.size(), banks.size());
}

}  // namespace

int main(int argc, char **argv) {
    try {
        std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "build" && argc == 4) {
            Build(argv[2], argv[3]);
        } else if (mode == "synth" && argc == 4) {
            WriteFile(argv[3], formats::WriteWav(kRate, 1, Synth(argv[2])));
        } else {
            fprintf(stderr, "usage: bankmaker build LIST OUTDIR | bankmaker synth click|shot|music OUT.wav\n");
            return 2;
        }
    } catch (const std::exception &e) {
        fprintf(stderr, "bankmaker: %s\n", e.what());
        return 1;
    }
    return 0;
}
