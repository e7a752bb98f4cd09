/*
 * Draws quads with each material kind and checks the pixels as well as the OpenGL state during and
 * after the draw. Properties and named textures configure a material, game ticks advance its
 * scrolling or glow, and the fixture's Draw applies it; a callback passed to Draw runs while the
 * material's state is in force. Materials share one OpenGL context, so what one leaves enabled
 * would affect the next, and many checks therefore concern the state left behind. The helpers that
 * query a texture unit leave that unit selected. The overbright switch is static, so tests that
 * turn it on also turn it off.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "Util/Log.h"
#include "code/game/materials/MaterialBlend.h"
#include "code/game/materials/MaterialCommon.h"
#include "code/game/materials/MaterialDOT3.h"
#include "code/game/materials/MaterialDiffuse.h"
#include "code/game/materials/MaterialDiffuseMulti.h"
#include "code/game/materials/MaterialGlow.h"
#include "code/game/materials/MaterialParticle.h"
#include "code/game/materials/MaterialSentry.h"
#include "kit/LogCapture.h"
#include "kit/DebugCapture.h"
#include "tests/code/game/materials/MaterialsKit.h"

using testkit::NearColour;
using testkit::Rgba;

namespace {

bool Enabled(GLenum what) { return glIsEnabled(what) == GL_TRUE; }

// Selects the unit on both sides, because texturing is enabled per server unit while texture
// coordinate arrays belong to the client unit.
bool EnabledOnUnit(unsigned int unit, GLenum what) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glClientActiveTexture(GL_TEXTURE0 + unit);
    return Enabled(what);
}

float EnvOnUnit(unsigned int unit, GLenum name) {
    glActiveTexture(GL_TEXTURE0 + unit);
    // A value no checked setting has, so a query that wrote nothing fails the comparison.
    GLfloat value = -1;
    glGetTexEnvfv(GL_TEXTURE_ENV, name, &value);
    return value;
}

// The depth is 1 when nothing is pushed, so 2 means that a material has pushed its own texture
// matrix.
int TextureStackDepth(unsigned int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint depth = -1;
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
    return depth;
}

// Translation part of unit's texture matrix.
std::pair<float, float> TextureShift(unsigned int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    // OpenGL matrices are stored by column, which puts the translation in elements 12 and 13.
    return {m[12], m[13]};
}

std::pair<GLint, GLint> BlendFunc() {
    GLint src = -1, dst = -1;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    return {src, dst};
}

void ExpectCurrentColour(float r, float g, float b, float a) {
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_NEAR(c[0], r, 1e-6);
    EXPECT_NEAR(c[1], g, 1e-6);
    EXPECT_NEAR(c[2], b, 1e-6);
    EXPECT_NEAR(c[3], a, 1e-6);
}

// Opaque red at all four corners. Most kinds here ignore vertex colours, and red in the result
// would give away one that does not.
const GLubyte kRedCorners[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};

class MaterialDraw : public materialtest::MaterialsFixture {};

}  // namespace

TEST(MaterialBlendFactors, NamesMapToFactorsExactly) {
    const std::pair<const char *, unsigned int> known[] = {
        {"ZERO", GL_ZERO},
        {"ONE", GL_ONE},
        {"DST_COLOR", GL_DST_COLOR},
        {"ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
        {"SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
        {"SRC_ALPHA", GL_SRC_ALPHA},
        {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
        {"DST_ALPHA", GL_DST_ALPHA},
        {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
    };
    for (const auto &k : known) {
        // An arbitrary starting value: the loop below relies on it to show that an unknown name
        // leaves the output untouched.
        unsigned int factor = 12345;
        EXPECT_TRUE(materials::BlendFactorByName(k.first, factor)) << k.first;
        EXPECT_EQ(factor, k.second) << k.first;
    }
    // Matching is by case and whole string, so "one" and "ONE " with a trailing space both fail,
    // and the SRC_COLOR pair is not among the accepted names.
    for (const char *unknown : {"one", "SRC_COLOR", "ONE_MINUS_SRC_COLOR", "", "ONE "}) {
        unsigned int factor = 12345;
        EXPECT_FALSE(materials::BlendFactorByName(unknown, factor)) << unknown;
        EXPECT_EQ(factor, 12345u);
    }
}

TEST_F(MaterialDraw, UnknownBlendNamesPrintALineAndKeepTheDefaults) {
    testkit::LogCapture log;
    Properties p;
    p.Set("srcblend", "one");
    p.Set("dstblend", "SRC_COLOR");
    auto blend = Make<MaterialBlend>("MaterialBlend", p);
    auto particle = Make<MaterialParticle>("MaterialParticle", p);
    ASSERT_TRUE(blend && particle);
    // Each bad name falls back separately, giving ordinary alpha blending for both kinds.
    for (unsigned int src : {blend->srcBlend, particle->srcBlend}) EXPECT_EQ(src, unsigned(GL_SRC_ALPHA));
    for (unsigned int dst : {blend->dstBlend, particle->dstBlend}) EXPECT_EQ(dst, unsigned(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_NE(log.Text().find("'one'"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("'SRC_COLOR'"), std::string::npos) << log.Text();

    // An empty name is the default, silently.
    log.Clear();
    Properties empty;
    empty.Set("srcblend", "");
    Make<MaterialBlend>("MaterialBlend", empty);
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}

TEST_F(MaterialDraw, BlendWithDestinationOneAddsAndLeavesOneOne) {
    CacheTexel("halfred.pvr", Rgba(255, 0, 0, 128));
    Properties p;
    p.Set("diffusemap", "halfred.pvr");
    p.Set("dstblend", "ONE");
    auto blend = Make<MaterialBlend>("MaterialBlend", p);
    ASSERT_TRUE(blend);
    EXPECT_TRUE(blend->blended);
    EXPECT_EQ(blend->dstBlend, unsigned(GL_ONE));

    // Half blue, so the result shows both terms of the blend: red is 255 * 128 / 255 = 128, and
    // the blue of 128 stays because the destination factor is one.
    Clear(0, 0, 0.5f);
    Draw(*blend, 10, 10, 60, 60, true, false, kRedCorners, [] {
        EXPECT_TRUE(Enabled(GL_BLEND));
        EXPECT_EQ(BlendFunc(), std::make_pair(GLint(GL_SRC_ALPHA), GLint(GL_ONE)));
        EXPECT_EQ(TextureStackDepth(0), 1) << "a still texture leaves the matrix alone";
    });
    // Red weighted by the texel's alpha, added to the blue.
    EXPECT_TRUE(NearColour(FramePixel(35, 35), Rgba(128, 0, 128))) << std::hex << FramePixel(35, 35);
    EXPECT_FALSE(Enabled(GL_BLEND));
    // The blend function is left at one and one, not at OpenGL's initial one and zero, so later
    // code that enables blending must set its own.
    EXPECT_EQ(BlendFunc(), std::make_pair(GLint(GL_ONE), GLint(GL_ONE)));
}

TEST_F(MaterialDraw, DiffuseAndBlendScrollByTheTextureMatrix) {
    CacheTexel("white.pvr", Rgba(255, 255, 255));
    for (const char *kind : {"MaterialDiffuse", "MaterialBlend"}) {
        Properties p;
        p.Set("diffusemap", "white.pvr");
        // A speed of 0.5 gives a period of 30 / 0.5 = 60 ticks. Counting starts at 0, so the
        // eighth tick sees 7 and the shift is 7 / 60. The second kind expects the same shift, so
        // the count starts afresh for it.
        p.Set("scroll_x", 0.5f);
        // 30 / 20 = 1.5 is cut to a period of 1, and any tick count modulo 1 is 0.
        p.Set("scroll_y", 20.0f);  // period 1: never moves, still pushed
        boost::shared_ptr<Material> m = Make<Material>(kind, p);
        ASSERT_TRUE(m) << kind;
        game.Tick(8);
        Draw(*m, 10, 10, 60, 60, true, true, nullptr, [] {
            EXPECT_EQ(TextureStackDepth(0), 2);
            EXPECT_EQ(TextureStackDepth(1), 1);
            std::pair<float, float> shift = TextureShift(0);
            EXPECT_FLOAT_EQ(shift.first, 7.0f / 60);
            EXPECT_FLOAT_EQ(shift.second, 0.0f);
        });
        // The push has been undone, so the scroll does not leak into the next draw.
        EXPECT_EQ(TextureStackDepth(0), 1) << kind;
        EXPECT_FLOAT_EQ(TextureShift(0).first, 0.0f) << kind;
    }
}

TEST_F(MaterialDraw, GlowIsBlackBeforeItsFirstTickThenGrey) {
    CacheTexel("white.pvr", Rgba(255, 255, 255));
    Properties p;
    p.Set("diffusemap", "white.pvr");
    // Neither the red nor the alpha given here affects the glow, which turns out as an even,
    // opaque grey.
    p.Set("r", 0.0f);
    p.Set("a", 0.2f);
    auto glow = Make<MaterialGlow>("MaterialGlow", p);
    ASSERT_TRUE(glow);
    EXPECT_FALSE(glow->blended);
    Clear(1, 1, 1);
    // The white background makes sure that the black comes from the quad.
    EXPECT_TRUE(NearColour(DrawAndRead(*glow, kRedCorners), Rgba(0, 0, 0)));
    game.Tick();
    Draw(*glow, 10, 10, 60, 60, true, true, kRedCorners, [] {
        ExpectCurrentColour(0.5f, 0.5f, 0.5f, 1.0f);
        EXPECT_EQ(EnvOnUnit(0, GL_TEXTURE_ENV_MODE), float(GL_MODULATE));
    });
    // The white texel times 0.5 gives 128; red vertex colours would have removed green and blue.
    EXPECT_TRUE(NearColour(FramePixel(35, 35), Rgba(128, 128, 128)));
}

TEST_F(MaterialDraw, Dot3ScalesByTheOverbrightSwitch) {
    CacheTexel("normal.pvr", Rgba(144, 128, 128));
    CacheTexel("white.pvr", Rgba(255, 255, 255));
    // 4 x ((144/255 - 0.5) x 0.5) = 0.129, times the scale.
    struct Case {
        float rgbScale;
        bool world, overbright;
        float scale;
        uint8_t grey;
    } cases[] = {
        {2, true, true, 4, 132}, {4, true, true, 4, 132},  {1, true, true, 2, 66},
        {2, true, false, 2, 66}, {2, false, true, 2, 66}, {1, false, false, 1, 33},
    };
    for (const Case &c : cases) {
        Properties p;
        p.Set("normalmap", "normal.pvr");
        p.Set("diffusemap", "white.pvr");
        p.Set("worldtexture", c.world);
        // In a DOT3 combine 0.5 stands for zero, so green and blue add nothing and only the red
        // product counts.
        p.Set("g", 0.5f);
        p.Set("b", 0.5f);
        auto dot3 = Make<MaterialDOT3>("MaterialDOT3", p);
        ASSERT_TRUE(dot3);
        dot3->SetRgbScale(c.rgbScale);
        // Set after the material is made: the switch is read when drawing, not stored at creation.
        MaterialDOT3::SetOverbrightEnabled(c.overbright);
        EXPECT_EQ(MaterialDOT3::IsOverbrightEnabled(), c.overbright);
        Clear();
        Draw(*dot3, 10, 10, 60, 60, true, true, nullptr,
             [&] { EXPECT_FLOAT_EQ(EnvOnUnit(0, GL_RGB_SCALE), c.scale); });
        EXPECT_TRUE(NearColour(FramePixel(35, 35), Rgba(c.grey, c.grey, c.grey)))
            << c.rgbScale << c.world << c.overbright << " " << std::hex << FramePixel(35, 35);
        EXPECT_FLOAT_EQ(EnvOnUnit(0, GL_RGB_SCALE), 1.0f);
    }
    MaterialDOT3::SetOverbrightEnabled(false);
}

TEST_F(MaterialDraw, Dot3AlphaTestDrawsTheGreyAndDissolves) {
    CacheTexel("white.pvr", Rgba(255, 255, 255));
    // Alpha at or below the reference is discarded; above it is blended.
    struct Case {
        const char *file;
        uint8_t alpha;
        uint32_t expect;
    } cases[] = {
        {"n45.pvr", 115, Rgba(0, 0, 255)},  // discarded: the background stays
        {"n50.pvr", 127, Rgba(0, 0, 255)},  // 0.498: discarded
        {"n100.pvr", 255, Rgba(125, 125, 125)},
        {"n80.pvr", 204, Rgba(100, 100, 151)},  // 0.8 of the grey over 0.2 of the blue
    };
    for (const Case &c : cases) {
        // A separate name for each case, as materials look textures up by name. The red of 64 lies
        // below the middle, and so does the colour of 0.25; the product of two negatives is
        // positive: about 0.245, doubled by the default scale to 0.49, or 125.
        CacheTexel(c.file, Rgba(64, 128, 128, c.alpha));
        Properties p;
        p.Set("normalmap", c.file);
        p.Set("diffusemap", "white.pvr");
        auto dot3 = Make<MaterialDOT3>("MaterialDOT3", p);
        ASSERT_TRUE(dot3);
        // Set on the object after creation, since no property in this test turns it on.
        dot3->alphaTestEnabled = true;
        dot3->alphaTestRef = 0.5f;
        Clear(0, 0, 1);
        // White vertex colours would turn the dot product black: they must not show.
        static const GLubyte white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                          255, 255, 255, 255, 255, 255, 255, 255};
        Draw(*dot3, 10, 10, 60, 60, true, true, white, [] {
            // The alpha-tested path uses a fixed grey of 0.25 and switches the colour array off,
            // as the array would override it.
            ExpectCurrentColour(0.25f, 0.25f, 0.25f, 1.0f);
            EXPECT_TRUE(Enabled(GL_ALPHA_TEST));
            EXPECT_TRUE(Enabled(GL_BLEND));
            EXPECT_FALSE(Enabled(GL_COLOR_ARRAY));
        });
        EXPECT_TRUE(NearColour(FramePixel(35, 35), c.expect)) << c.file << " " << std::hex << FramePixel(35, 35);
        EXPECT_FALSE(Enabled(GL_ALPHA_TEST));
        EXPECT_FALSE(Enabled(GL_BLEND));
        EXPECT_EQ(BlendFunc(), std::make_pair(GLint(GL_ONE), GLint(GL_ONE)));
        EXPECT_FLOAT_EQ(EnvOnUnit(0, GL_RGB_SCALE), 1.0f);
    }
}

TEST_F(MaterialDraw, Dot3KeysAndScale) {
    CacheTexel("normal.pvr", Rgba(144, 128, 128));
    Properties p;
    p.Set("normalmap", "normal.pvr");
    auto dot3 = Make<MaterialDOT3>("MaterialDOT3", p);
    ASSERT_TRUE(dot3);
    EXPECT_FALSE(dot3->blended);
    ASSERT_TRUE(dot3->TextureIsValid(0));
    EXPECT_EQ(dot3->textures[1], dot3->textures[0]) << "the normal map fills both slots";
    EXPECT_FLOAT_EQ(dot3->rgbScale, 2.0f);
    EXPECT_FALSE(dot3->isWorldTexture);
    EXPECT_FALSE(dot3->alphaTestEnabled);
    // Only 1, 2 and 4 are valid for OpenGL's RGB scale. Other values are dropped without rounding,
    // so the old scale stays.
    for (float ignored : {3.0f, 0.0f, -2.0f, 2.5f}) {
        dot3->SetRgbScale(ignored);
        EXPECT_FLOAT_EQ(dot3->rgbScale, 2.0f) << ignored;
    }
    dot3->SetRgbScale(4.0f);
    EXPECT_FLOAT_EQ(dot3->rgbScale, 4.0f);

    testkit::DebugCapture capture;
    Properties wrong;
    // A number where a bool is expected: the mismatch is reported and the flag keeps its default
    // of false.
    wrong.Set("worldtexture", 1.0f);
    auto flat = Make<MaterialDOT3>("MaterialDOT3", wrong);
    ASSERT_TRUE(flat);
    EXPECT_FALSE(flat->isWorldTexture);
    EXPECT_NE(capture.Errors().find("worldtexture"), std::string::npos);
}

TEST_F(MaterialDraw, SentryIsBlackAtTickZeroThenGlowsInItsColour) {
    // Blue texels: only the alpha shapes the glow.
    CacheTexel("blue.pvr", Rgba(0, 0, 255, 255));
    CacheTexel("normal.pvr", Rgba(144, 128, 128));
    Properties p;
    p.Set("diffusemap", "blue.pvr");
    p.Set("g", 0.5f);
    p.Set("b", 0.0f);
    auto sentry = Make<MaterialSentry>("MaterialSentry", p);
    ASSERT_TRUE(sentry);
    EXPECT_FALSE(sentry->blended);

    Clear(1, 1, 1);
    // The sine is 0 before the first tick, so the quad covers the white background with opaque
    // black.
    EXPECT_TRUE(NearColour(DrawAndRead(*sentry, kRedCorners), Rgba(0, 0, 0)));

    // Right after a DOT3 at scale 4, which leaves both units combining.
    Properties d;
    d.Set("normalmap", "normal.pvr");
    auto dot3 = Make<MaterialDOT3>("MaterialDOT3", d);
    dot3->SetRgbScale(4);
    DrawAndRead(*dot3);

    game.Tick(23);  // the last tick found 22: sin 88 degrees
    Clear(1, 1, 1);
    Draw(*sentry, 10, 10, 60, 60, true, true, kRedCorners, [] {
        // Unit 1 was left combining by the DOT3 draw, and this draw also supplies coordinates for
        // it, so the sentry has to switch it off itself.
        EXPECT_FALSE(EnabledOnUnit(1, GL_TEXTURE_2D));
        EXPECT_EQ(BlendFunc(), std::make_pair(GLint(GL_SRC_ALPHA), GLint(GL_ONE_MINUS_SRC_ALPHA)));
    });
    // The glow advances 4 degrees per tick: 22 * 4 = 88, a sine of 0.9994, which is close to full
    // colour. Red defaults to 1, green is 0.5 and blue is 0, so the blue of the texel does not
    // show.
    const float s = std::sin(88.0f * TOLVANE_M_DEG2RAD);
    EXPECT_TRUE(NearColour(FramePixel(35, 35), Rgba(uint8_t(255 * s), uint8_t(128 * s), 0)))
        << std::hex << FramePixel(35, 35);
    EXPECT_FALSE(Enabled(GL_BLEND));
    EXPECT_EQ(BlendFunc(), std::make_pair(GLint(GL_ONE), GLint(GL_ONE)));
}

TEST_F(MaterialDraw, MultiShowsTheProductOfItsTwoTexels) {
    CacheTexel("yellow.pvr", Rgba(255, 255, 0));
    CacheTexel("pale.pvr", Rgba(128, 255, 255));
    Properties p;
    p.Set("diffusemap1", "yellow.pvr");
    p.Set("diffusemap2", "pale.pvr");
    p.Set("r", 0.5f);
    p.Set("g", 0.5f);
    p.Set("b", 0.5f);
    auto multi = Make<MaterialDiffuseMulti>("MaterialDiffuseMulti", p);
    ASSERT_TRUE(multi);
    // Neither the grey colour nor the red vertices show.
    Clear();
    // Channel by channel, 255 * 128, 255 * 255 and 0 * 255, each divided by 255, give (128, 255,
    // 0).
    EXPECT_TRUE(NearColour(DrawAndRead(*multi, kRedCorners), Rgba(128, 255, 0))) << std::hex << FramePixel(35, 35);

    Properties one;
    one.Set("diffusemap1", "yellow.pvr");
    auto single = Make<MaterialDiffuseMulti>("MaterialDiffuseMulti", one);
    ASSERT_TRUE(single);
    // With the second slot empty the first texel shows unchanged, instead of being multiplied by
    // whatever unit 1 had bound.
    EXPECT_FALSE(single->TextureIsValid(1));
    Clear();
    EXPECT_TRUE(NearColour(DrawAndRead(*single, kRedCorners), Rgba(255, 255, 0)));
}

TEST_F(MaterialDraw, MultiScrollsEachLayerOnItsOwnUnit) {
    CacheTexel("yellow.pvr", Rgba(255, 255, 0));
    Properties p;
    p.Set("diffusemap1", "yellow.pvr");
    p.Set("diffusemap2", "yellow.pvr");
    p.Set("scroll_x2", 1.0f);
    auto multi = Make<MaterialDiffuseMulti>("MaterialDiffuseMulti", p);
    ASSERT_TRUE(multi);
    // At speed 1 the period is 30 ticks and the fourth tick sees 3, hence 3 / 30. Only unit 1
    // pushes a matrix, as the first layer has no speed.
    game.Tick(4);
    Draw(*multi, 10, 10, 60, 60, true, true, nullptr, [] {
        EXPECT_EQ(TextureStackDepth(0), 1);
        EXPECT_EQ(TextureStackDepth(1), 2);
        EXPECT_FLOAT_EQ(TextureShift(1).first, 3.0f / 30);
    });
    EXPECT_EQ(TextureStackDepth(1), 1);
    EXPECT_FLOAT_EQ(TextureShift(1).first, 0.0f);
}

TEST_F(MaterialDraw, ParticleKeepsVertexColoursAndTexturesUnitZeroAlways) {
    CacheTexel("white.pvr", Rgba(255, 255, 255, 255));
    CacheTexel("green.pvr", Rgba(0, 255, 0, 255));
    Properties p;
    p.Set("diffusemap", "white.pvr");
    // One and zero replace the background, so the pixel read below is exactly texel times vertex
    // colour: white times red.
    p.Set("srcblend", "ONE");
    p.Set("dstblend", "ZERO");
    auto particle = Make<MaterialParticle>("MaterialParticle", p);
    ASSERT_TRUE(particle);
    EXPECT_TRUE(particle->blended);
    Clear();
    // No texture streams: the material still textures unit 0 and binds its own texture.
    Draw(*particle, 10, 10, 60, 60, false, false, kRedCorners, [] {
        EXPECT_TRUE(EnabledOnUnit(0, GL_TEXTURE_2D));
        EXPECT_EQ(BlendFunc(), std::make_pair(GLint(GL_ONE), GLint(GL_ZERO)));
    });
    EXPECT_TRUE(NearColour(FramePixel(35, 35), Rgba(255, 0, 0)));
    EXPECT_FALSE(Enabled(GL_BLEND));
    // The unit is switched off again although the draw supplied no texture coordinates for it.
    EXPECT_FALSE(EnabledOnUnit(0, GL_TEXTURE_2D));

    // An empty slot shows whatever unit 0 had bound last.
    boost::shared_ptr<Texture> green;
    ASSERT_TRUE(gApplication->GetResource("green.pvr", green));
    // Bound through the graphics module right before the draw, because a particle without a
    // texture neither binds one nor unbinds the last. White corners let the green through
    // unchanged.
    Gfx().BindTexture2D(0, green->info.glName);
    Properties bare;
    auto empty = Make<MaterialParticle>("MaterialParticle", bare);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->TextureIsValid(0));
    Clear();
    static const GLubyte white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255};
    Draw(*empty, 10, 10, 60, 60, true, false, white);
    EXPECT_TRUE(NearColour(FramePixel(35, 35), Rgba(0, 255, 0)));
}

// Goes through all seven kinds, one-sided and two-sided, in one context. The adjust functions turn
// on the features that change extra state, such as scrolling and overbright scaling, so that there
// is something to restore.
TEST_F(MaterialDraw, EveryKindRestoresWhatItChanged) {
    CacheTexel("white.pvr", Rgba(255, 255, 255, 255));
    struct Kind {
        const char *classname;
        void (*adjust)(Properties &);
    } kinds[] = {
        {"MaterialGlow", [](Properties &) {}},
        {"MaterialBlend", [](Properties &p) { p.Set("scroll_x", 1.0f); }},
        {"MaterialDiffuse", [](Properties &p) { p.Set("scroll_y", 2.0f); }},
        {"MaterialDOT3", [](Properties &p) { p.Set("worldtexture", true); }},
        {"MaterialParticle", [](Properties &) {}},
        {"MaterialSentry", [](Properties &) {}},
        {"MaterialDiffuseMulti",
         [](Properties &p) {
             p.Set("scroll_x1", 1.0f);
             p.Set("scroll_y2", 1.0f);
         }},
    };
    // Together with worldtexture this raises the DOT3 scale above its plain value, which makes the
    // later check for a scale of 1 meaningful.
    MaterialDOT3::SetOverbrightEnabled(true);
    for (const Kind &k : kinds) {
        for (bool twoSided : {false, true}) {
            Properties p;
            // The kinds read different keys, so all four are set and each finds a texture for its
            // slots.
            for (const char *key : {"diffusemap", "normalmap", "diffusemap1", "diffusemap2"}) p.Set(key, "white.pvr");
            p.Set("twosided", twoSided);
            k.adjust(p);
            boost::shared_ptr<Material> m = Make<Material>(k.classname, p);
            ASSERT_TRUE(m) << k.classname;
            // Alpha testing adds blending and a changed colour to what DOT3 has to undo; the white
            // texels, with an alpha of 1, pass the reference of 0.2.
            if (MaterialDOT3 *dot3 = dynamic_cast<MaterialDOT3 *>(m.get())) {
                dot3->alphaTestEnabled = true;
                dot3->alphaTestRef = 0.2f;
            }
            game.Tick(3);
            // Face culling is normally on. A two-sided material turns it off only for its own
            // draw, so it has to be on again below.
            Draw(*m, 10, 10, 60, 60, true, true, kRedCorners,
                 [&] { EXPECT_EQ(Enabled(GL_CULL_FACE), !twoSided) << k.classname; });
            SCOPED_TRACE(std::string(k.classname) + (twoSided ? " two-sided" : ""));
            EXPECT_TRUE(Enabled(GL_CULL_FACE));
            EXPECT_FALSE(Enabled(GL_BLEND));
            EXPECT_FALSE(Enabled(GL_ALPHA_TEST));
            EXPECT_FALSE(Enabled(GL_VERTEX_ARRAY));
            EXPECT_FALSE(Enabled(GL_COLOR_ARRAY));
            for (unsigned int unit = 0; unit < 2; ++unit) {
                EXPECT_FALSE(EnabledOnUnit(unit, GL_TEXTURE_2D)) << unit;
                EXPECT_FALSE(EnabledOnUnit(unit, GL_TEXTURE_COORD_ARRAY)) << unit;
                EXPECT_EQ(TextureStackDepth(unit), 1) << unit;
            }
            EXPECT_FLOAT_EQ(EnvOnUnit(0, GL_RGB_SCALE), 1.0f);
            ExpectCurrentColour(1, 1, 1, 1);
            GLint mode = -1;
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            // Scrolling works on the texture matrix; a mode left there would send later view
            // changes to the wrong matrix.
            EXPECT_EQ(mode, GL_MODELVIEW);
            // OpenGL keeps an error until it is read, so a bad call anywhere in this pass would
            // surface here.
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
    MaterialDOT3::SetOverbrightEnabled(false);
}
