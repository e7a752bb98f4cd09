/*
 * Builds the bank, event project and WAV files in memory, each as a std::string of bytes appended
 * through the little-endian Put helpers. The bank and project writers work in two passes: tables
 * go out first with zeros where an offset or size is not known yet, then Set32 fills those in.
 * StringArea carries the pending name offsets between the passes, so its Flush has to follow the
 * last Add. The WAV writer needs no patching, as its sizes follow from the sample count.
 */
#include "formats/SoundBankWriter.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace formats {

namespace {

void Put32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void Put16(std::string &out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
// Overwrites four bytes already in the string, so at + 3 must lie inside it; the length stays the
// same.
void Set32(std::string &out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}
// Stores the float's bit pattern, not a converted number: 1.0f is 0x3F800000 and goes out as 00 00
// 80 3F.
void PutFloat(std::string &out, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    Put32(out, v);
}

// Strings gathered after the tables; offsets are patched once known.
struct StringArea {
    struct Ref {
        // A position rather than a pointer, since the output may reallocate as it grows.
        size_t at;
        std::string text;
    };
    std::vector<Ref> refs;
    void Add(std::string &out, const std::string &text) {
        refs.push_back({out.size(), text});
        Put32(out, 0);
        Put32(out, uint32_t(text.size()));
    }
    // Texts land in the order of their Add calls, with no terminator; readers rely on the stored
    // length.
    void Flush(std::string &out) {
        for (const Ref &r : refs) {
            Set32(out, r.at, uint32_t(out.size()));
            out += r.text;
        }
    }
};

}  // namespace

std::string WriteSoundBank(const std::vector<BankSample> &samples) {
    std::string out("TVSB", 4);
    Put32(out, 1);
    Put32(out, uint32_t(samples.size()));
    Put32(out, 0);
    StringArea names;
    std::vector<size_t> dataAt;
    for (const BankSample &s : samples) {
        names.Add(out, s.name);
        Put32(out, s.rate);
        Put16(out, s.channels);
        Put16(out, 16);
        // Frames, not values: 10 stereo values make 5. The test avoids dividing by zero channels.
        Put32(out, s.channels ? uint32_t(s.pcm.size() / s.channels) : 0);
        dataAt.push_back(out.size());
        Put32(out, 0);
    }
    names.Flush(out);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Names can leave an odd size. Two samples named "ab" and "c" end at 16 + 48 + 3 = 67, so
        // one zero moves the data to 68.
        if (out.size() & 1) out.push_back(0);
        Set32(out, dataAt[i], uint32_t(out.size()));
        // Written in place: a track of music is a million samples.
        const std::vector<int16_t> &pcm = samples[i].pcm;
        size_t at = out.size();
        out.resize(at + 2 * pcm.size());
        for (int16_t v : pcm) {
            out[at++] = char(uint16_t(v) & 0xFF);
            out[at++] = char(uint16_t(v) >> 8);
        }
    }
    Set32(out, 12, uint32_t(out.size()));
    return out;
}

std::string WriteEventProject(const std::string &projectName, const std::vector<ProjectCategory> &categories,
                              const std::vector<ProjectEvent> &events) {
    std::map<std::string, uint32_t> categoryIndex{{"master", 0}};
    std::vector<std::pair<std::string, uint32_t>> allCategories{{"master", 0xFFFFFFFFu}};
    for (const ProjectCategory &c : categories) {
        std::string parent = c.parent.empty() ? "master" : c.parent;
        // Looked up before the category itself is added, so naming itself as parent throws.
        // "master" is already present, so a second one counts as a duplicate.
        auto it = categoryIndex.find(parent);
        if (it == categoryIndex.end()) throw std::invalid_argument("unknown parent category '" + parent + "'");
        if (categoryIndex.count(c.name)) throw std::invalid_argument("category '" + c.name + "' given twice");
        // The index is the slot the next push_back fills: the first given category gets 1, after
        // "master".
        categoryIndex[c.name] = uint32_t(allCategories.size());
        allCategories.push_back({c.name, it->second});
    }
    std::vector<std::string> banks;
    std::map<std::string, uint32_t> bankIndex;
    for (const ProjectEvent &e : events) {
        if (!bankIndex.count(e.bank)) {
            bankIndex[e.bank] = uint32_t(banks.size());
            banks.push_back(e.bank);
        }
    }

    std::string out("TVEP", 4);
    Put32(out, 1);
    Put32(out, 0);
    StringArea strings;
    strings.Add(out, projectName);
    Put32(out, uint32_t(banks.size()));
    Put32(out, uint32_t(allCategories.size()));
    Put32(out, uint32_t(events.size()));
    for (const std::string &b : banks) strings.Add(out, b);
    for (const auto &c : allCategories) {
        strings.Add(out, c.first);
        Put32(out, c.second);
    }
    for (const ProjectEvent &e : events) {
        std::string category = e.category.empty() ? "master" : e.category;
        auto it = categoryIndex.find(category);
        if (it == categoryIndex.end()) throw std::invalid_argument("unknown category '" + category + "'");
        strings.Add(out, e.path);
        Put32(out, bankIndex[e.bank]);
        strings.Add(out, e.sample);
        PutFloat(out, e.volume);
        Put32(out, e.flags);
        Put32(out, it->second);
    }
    strings.Flush(out);
    Set32(out, 8, uint32_t(out.size()));
    return out;
}

std::string WriteWav(uint32_t rate, uint16_t channels, const std::vector<int16_t> &pcm) {
    uint32_t dataBytes = uint32_t(pcm.size() * 2);
    std::string out("RIFF", 4);
    // Counts everything after the first 8 bytes: 200 data bytes give 236 in a 244-byte file.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, uint16_t(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (int16_t v : pcm) Put16(out, uint16_t(v));
    return out;
}

}  // namespace formats
