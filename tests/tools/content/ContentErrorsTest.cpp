/*
 * Checks how the content builder fails and how it reads its sources. A table of small faulty
 * sources goes through BuildSource, and each must end in a BuildError with the right file, line
 * and reason and leave no main output. Other tests cover a source that breaks after a good build,
 * one that does not exist, and the removal of outputs that no source makes any more. The
 * ContentSource tests exercise the line and word reader that those error positions rest on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Builder.h"
#include "Source.h"
#include "formats/SoundBankWriter.h"
#include "tools/content/ContentKit.h"

namespace {

// True for directories as well as files, which the prune test relies on for its folder.
bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// One faulty source and the error it must give. The name matters beyond labelling the case, since
// its ending selects the kind of source.
struct BadSource {
    const char *name;
    // Null stands for an anim line whose name is 256 letters long, one over the limit, which the
    // test puts together itself.
    const char *text;
    int line;
    const char *reason;  // part of the reason
};

// Every case is a source that must stop the build with its line and reason.
const BadSource kBadSources[] = {
    {"missing.tex", "image nowhere.png\n", 1, "cannot read the PNG image"},
    {"notpng.tex", "image garbage.png\n", 1, "cannot read the PNG image"},
    {"format.tex", "image ok.png\nformat rgb332\n", 2, "unknown format 'rgb332'"},
    {"mips.tex", "image ok.png\nmips yes\n", 2, "mips takes on or off"},
    {"noimage.tex", "# nothing\nformat rgb565\n", 0, "no image line"},
    {"number.level", "piece box 1 x 1\n", 1, "bad number 'x' for box height"},
    {"negative.level", "piece box 1 -2 1\n", 1, "box height must be above 0"},
    {"shape.level", "\n# room\npiece cone 1 2\n", 3, "unknown shape 'cone'"},
    {"word.level", "piece box 1 1 1 at 0 0 0 spin 3\n", 1, "unknown word 'spin'"},
    {"tile.level", "piece sphere 1 4 4 tile 2\n", 1, "tile applies to boxes and strips only"},
    {"colour.level", "piece box 1 1 1 colour 0 0 256 0\n", 1, "colour channel 256 is outside 0 to 255"},
    {"norail.level", "piece box 1 1 1\n", 0, "no rail line"},
    {"zerorail.level", "piece box 1 1 1\nrail 0\npoint 0 0 0\n", 2, "rail frames 0 is outside 1 to 65535"},
    {"onepoint.level", "piece box 1 1 1\nrail 5\npoint 0 0 0\n", 2, "needs two points or more"},
    {"repeat.level", "piece box 1 1 1\nrail 5\npoint 0 0 0\npoint 0 0 0\n", 4, "repeats the point before"},
    {"noobj.level", "piece obj gone.obj\nrail 1\npoint 0 0 0\n", 1, "cannot load the OBJ file"},
    {"huge.level", "piece box 1 1 1\npiece sphere 1 128 256\npiece sphere 1 128 256\n", 3, "more than 65536 vertices"},
    {"bigmap.level", "piece sphere 1 128 256\nrail 65535\npoint 0 0 0\npoint 0 0 1\n", 2, "the map would pass 256 MB"},
    {"sets.level", "piece box 1 1 1\nsets some\n", 2, "sets takes all or near"},
    {"extra.level", "piece box 1 1 1\nrail 1 2\n", 2, "unexpected '2'"},
    {"early.anims", "pos 0 1 2 3\n", 1, "pos comes before any anim line"},
    {"order.anims", "anim a\npos 5 0 0 0\npos 5 1 0 0\n", 3, "key frames must increase"},
    {"twice.anims", "anim a\nanim b\nanim a\n", 3, "animation 'a' is named twice"},
    {"longname.anims", nullptr, 1, "longer than 255 bytes"},
    {"statement.anims", "anim a\nrot 0 0 0 0 1\n", 2, "unknown statement 'rot'"},
    {"part.fig", "part a box 1 1 1\nanim w frames 3\nkey 1 b turn 0 0 0\n", 3, "unknown part 'b'"},
    {"parent.fig", "part a box 1 1 1 parent b\n", 1, "unknown parent part 'b'"},
    {"keyframe.fig", "part a box 1 1 1\nanim w frames 3\nkey 4 a\n", 3, "key frame 4 is outside 0 to 3"},
    {"keyorder.fig", "part a box 1 1 1\nanim w frames 9\nkey 4 a\nkey 2 a\n", 4, "must increase"},
    {"animname.fig", "part a box 1 1 1\nanim w/x frames 3\n", 2, "may hold only letters"},
    {"noframes.fig", "part a box 1 1 1\nanim w 3\n", 2, "expected 'frames'"},
    {"noanim.fig", "part a box 1 1 1\n", 0, "no anim lines"},
    {"range.fig", "part a box 1 1 1\npart far box 1 1 1 at 250 0 0\nanim w frames 3\nkey 2 far move 10 0 0\n", 2,
     "leaves the model's range"},
    {"bigmodel.fig", "part a sphere 1 128 256\nanim w frames 65535\n", 2, "anim 'w' would pass 256 MB"},
    {"keyword.fig", "part a box 1 1 1\nanim w frames 3\nkey 1 a spin 3\n", 3, "unexpected 'spin'"},
    {"nofile.font", "truetype nowhere.ttf\npixels 12\n", 1, "cannot read font"},
    {"notttf.font", "truetype garbage.png\npixels 12\n", 1, "cannot read font"},
    {"size.font", "truetype garbage.png\npixels 2\n", 2, "pixel size 2 is outside 4 to 256"},
    {"codes.font", "truetype garbage.png\npixels 12\ncodes 90 40\n", 3, "last code 40 is outside 90 to 127"},
    {"nottf.font", "pixels 12\n", 0, "no truetype line"},
    {"nopixels.font", "truetype garbage.png\n", 0, "no pixels line"},
    {"word.font", "truetype garbage.png\nbold on\n", 2, "unknown statement 'bold'"},
    {"source.pack", "source nothere.level\n", 1, "cannot read the source"},
    {"kind.pack", "source other.pack\n", 1, "is not a source a pack can hold"},
    {"unbuilt.pack", "source built.anims\n", 1, "has not been built"},
    {"listed.pack", "source built.anims\nsource built.anims\n", 2, "listed twice"},
    {"statement.pack", "include built.anims\n", 1, "unknown statement 'include'"},
    {"sounds.pack", "source built.sounds\n", 1, "is not a source a pack can hold"},
    {"statement.sounds", "category music\nsound c click\n", 2, "unknown statement 'sound'"},
    {"parent.sounds", "category music loud\n", 1, "unknown parent category 'loud'"},
    {"kind.sounds", "synth c buzz\n", 1, "unknown kind of sound 'buzz'"},
    {"length.sounds", "synth c click length=61\n", 1, "length must be from 0.001 to 60"},
    {"number.sounds", "synth c click pitch=high\n", 1, "pitch needs a number, not 'high'"},
    {"bank.sounds", "synth c click\nevent UI/A Weapon.fsb c\n", 2, "the game loads no bank 'Weapon.fsb'"},
    {"sample.sounds", "event UI/A Player.fsb nothing\n", 1, "'nothing' is neither a .wav or .score file nor a synth"},
    {"wav.sounds", "event UI/A Player.fsb gone.wav\n", 1, "cannot read"},
    {"notwav.sounds", "event UI/A Player.fsb garbage.wav\n", 1, "cannot read"},
    {"category.sounds", "synth c click\nevent UI/A Player.fsb c category=Game\n", 2, "unknown category 'Game'"},
    {"path.sounds", "synth c click\nevent UI//A Player.fsb c\n", 2, "bad event path 'UI//A'"},
    {"twice.sounds", "synth c click\nevent UI/A Player.fsb c\nevent UI/A Player.fsb c\n", 3, "event 'UI/A' given twice"},
    {"option.sounds", "synth c click\nevent UI/A Player.fsb c fast\n", 2, "unknown option 'fast'"},
    {"volume.sounds", "synth c click\nevent UI/A Player.fsb c volume=17\n", 2, "volume must be from 0 to 16"},
    {"samples.sounds", "synth c click\nevent UI/A Player.fsb c\nevent UI/B Player.fsb c.wav\n", 3,
     "two samples named 'c' in Player.fsb"},
    {"score.sounds", "category music\nevent Music/A MusicHall.fsb off.score loop\n", 2,
     "/off.score:3:13: unknown note 'H4'"},
    {"unknown.txt", "", 0, "unknown kind of source"},
};

class ContentErrors : public ::testing::Test {
protected:
    // Lays out the files that the table's sources refer to. Changing one can change which error a
    // case meets first.
    void SetUp() override {
        ASSERT_TRUE(contenttest::WritePng(src.File("ok.png"), 2, 2, {0, 0, 0, 0}));
        // Present but unreadable as an image or a font, so those cases get past a missing file.
        // Some font cases also name it to show that a bad size or range is reported before the
        // font is opened.
        src.Write("garbage.png", "not a png at all");
        src.Write("garbage.wav", "not a wav at all");
        // A valid sample whose name without its ending is c, so that it clashes with the synth c
        // in samples.sounds.
        src.Write("c.wav", formats::WriteWav(22050, 1, std::vector<int16_t>(10, 1)));
        src.Write("off.score", "instrument a flute\npart a\n| C4:2 D4 | H4 |\n");
        src.Write("built.anims", "anim a\n");
        src.Write("other.pack", "");
        // The output directories are made here, before any build is asked to write into them.
        mkdir(out.File("data").c_str(), 0755);
        mkdir(out.File("stage").c_str(), 0755);
    }
    testkit::TempDir src, out;
};

}  // namespace

TEST_F(ContentErrors, BadSourcesStopWithFileLineAndReason) {
    for (const BadSource &c : kBadSources) {
        SCOPED_TRACE(c.name);
        // The trailing newline and the word anim are part of the line; the limit of 255 applies to
        // the name alone.
        const std::string text = c.text ? c.text : "anim " + std::string(256, 'n') + "\n";
        const std::string path = src.Write(c.name, text);
        try {
            content::BuildSource(path, out.File("data"), out.File("stage"));
            // Reached when the faulty source was built without an error.
            ADD_FAILURE() << "built";
        } catch (const content::BuildError &e) {
            EXPECT_EQ(e.file, path);
            // Line and reason are checked apart, so a case cannot pass by failing in the right way
            // at the wrong place.
            EXPECT_EQ(e.line, c.line) << e.what();
            EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.what();
            // The message has the form that compilers use, path:line: error: reason, and the line
            // is dropped when it is 0.
            const std::string where = c.line ? path + ":" + std::to_string(c.line) : path;
            EXPECT_EQ(std::string(e.what()), where + ": error: " + e.reason);
        }
        const std::string main = content::MainOutput(path);
        // An empty name means there is no output to look for. Without this test the path would be
        // the data directory itself, which exists.
        if (!main.empty()) {
            EXPECT_FALSE(Exists(out.File("data/" + main)));
        }
    }
}

TEST_F(ContentErrors, AFailedSourceLeavesNoStaleOutputBehind) {
    // A rail of one frame may have a single point, so this first version builds.
    const std::string path = src.Write("room.level", "piece box 1 1 1\nrail 1\npoint 0 0 0\n");
    content::BuildSource(path, out.File("data"), out.File("stage"));
    ASSERT_TRUE(Exists(out.File("data/room.map")));
    // The same source without its point now fails.
    src.Write("room.level", "piece box 1 1 1\nrail 1\n");
    EXPECT_THROW(content::BuildSource(path, out.File("data"), out.File("stage")), content::BuildError);
    // The map from the earlier build must go too, or the game would go on loading content that no
    // longer matches its source. The second check shows that no half-written file stays beside it.
    EXPECT_FALSE(Exists(out.File("data/room.map")));
    EXPECT_FALSE(Exists(out.File("data/room.map.tmp")));
}

TEST_F(ContentErrors, AMissingSourceIsReportedForTheWholeFile) {
    try {
        // Never written, so the failure comes before any line has been read and the line is 0.
        content::BuildSource(src.File("absent.level"), out.File("data"), out.File("stage"));
        ADD_FAILURE() << "built";
    } catch (const content::BuildError &e) {
        EXPECT_EQ(e.line, 0);
        EXPECT_EQ(e.reason, "cannot read the file");
    }
}

TEST(ContentSource, WordsCommentsAndBlankLines) {
    testkit::TempDir dir;
    // Mixes tabs, leading spaces, a comment after words, an empty line, a line with nothing but a
    // comment, and Windows line ends.
    const std::string path = dir.Write("a.level", "  piece\tbox 1 2 3 # the room\n\n# only a comment\r\nrail 4\r\n");
    content::SourceFile file(path);
    // Lines without words are dropped but still counted: the second one kept is number 4, and its
    // last word carries no carriage return.
    ASSERT_EQ(file.Lines().size(), 2u);
    EXPECT_EQ(file.Lines()[0].number, 1);
    EXPECT_EQ(file.Lines()[0].words, (std::vector<std::string>{"piece", "box", "1", "2", "3"}));
    EXPECT_EQ(file.Lines()[1].number, 4);
    EXPECT_EQ(file.Lines()[1].words, (std::vector<std::string>{"rail", "4"}));
    // A relative name is taken from the source's own directory, not from where the tool runs; an
    // absolute one is left alone.
    EXPECT_EQ(file.Resolve("x.obj"), dir.Path() + "/x.obj");
    EXPECT_EQ(file.Resolve("/abs/x.obj"), "/abs/x.obj");
}

TEST(ContentSource, NumbersMustBeWholeAndFinite) {
    testkit::TempDir dir;
    content::SourceFile file(dir.Write("n.level", "1.5 1e3 nan inf 2x 1e99 7 -1 99999999999\n"));
    // Each call takes the next word even when it throws, so the calls below must stay in the order
    // of the words. The letters are just labels for the values.
    content::Cursor c(file, file.Lines()[0]);
    EXPECT_EQ(c.Number("a"), 1.5f);
    EXPECT_EQ(c.Number("b"), 1000.0f);
    EXPECT_THROW(c.Number("c"), content::BuildError);
    EXPECT_THROW(c.Number("d"), content::BuildError);
    // The word 2x starts as a number but does not end as one, so the 2 must not be accepted alone.
    EXPECT_THROW(c.Number("e"), content::BuildError);
    // 1e99 is well formed but beyond the range of a float.
    EXPECT_THROW(c.Number("f"), content::BuildError);
    EXPECT_EQ(c.Integer("g", 0, 10), 7);
    EXPECT_THROW(c.Integer("h", 0, 10), content::BuildError);
    // 99999999999 does not fit in 32 bits and must be refused, not wrapped into the range.
    EXPECT_THROW(c.Integer("i", 0, 0x7FFFFFFF), content::BuildError);
    // All nine words are used up, and asking for another is an error too.
    EXPECT_THROW(c.Word("j"), content::BuildError);
}

TEST_F(ContentErrors, PruneRemovesOnlyWhatNoSourceMakes) {
    const std::string fig = src.Write("f.fig", "part a box 1 1 1\nanim walk frames 2\n");
    const std::string lua = src.Write("Startup.lua", "");
    const std::string data = out.File("data");
    // Built straight into the directory that is pruned later, so the real outputs stand beside the
    // leftovers.
    content::BuildSource(fig, data, data);
    content::BuildSource(lua, data, data);
    // Looks like an output of f.fig, but that figure's one animation is walk. Pruning must
    // therefore go by the exact names a source makes and not by how they begin.
    out.Write("data/f_run.anm", "old");
    out.Write("data/level1.map", "stale");
    mkdir(out.File("data/folder").c_str(), 0755);
    // Returns the names it removed, without the directory.
    EXPECT_EQ(content::Prune(data, {fig, lua}), (std::vector<std::string>{"f_run.anm", "level1.map"}));
    // The folder stays although no source makes it.
    for (const char *kept : {"f.mdl", "f_walk.anm", "Startup.lua", "folder"}) EXPECT_TRUE(Exists(data + "/" + kept)) << kept;
    EXPECT_FALSE(Exists(data + "/level1.map"));
}
