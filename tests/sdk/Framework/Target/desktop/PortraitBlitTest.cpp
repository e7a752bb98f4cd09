#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Target/desktop/EglHeadless.h"
#include "Target/desktop/GlExtensions.h"
#include "Target/desktop/PortraitBlit.h"
#include "kit/GlKit.h"
#include "kit/ReadBackPresent.h"

using namespace testkit;

namespace {

const int kSide = 512;

// A portrait frame of 320 x 480 drawn into the lower left corner of a
// 512-texel RGB565 texture, as a window's surface keeps it.
class FrameTexture {
public:
    FrameTexture() {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const std::vector<uint16_t> black(size_t(kSide) * kSide, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kSide, kSide, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, black.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glext::GenFramebuffersOES(1, &frame);
        glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frame);
        glext::FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
        complete = glext::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    }
    ~FrameTexture() {
        glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        glext::DeleteFramebuffersOES(1, &frame);
        glDeleteTextures(1, &texture);
    }
    FrameTexture(const FrameTexture &) = delete;
    FrameTexture &operator=(const FrameTexture &) = delete;

    void Show(int rotation, int targetWidth, int targetHeight) const {
        PortraitBlit::Draw(frame, texture, kSide, 320, 480, rotation, targetWidth, targetHeight);
    }

    GLuint texture = 0, frame = 0;
    bool complete = false;
};

void Quad(const GLfloat *vertices, const GLfloat *uvs) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    if (uvs) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void Square(float x, float y, float r, float g, float b) {
    const GLfloat v[] = {x, y, x + 60, y, x, y + 60, x + 60, y + 60};
    glColor4f(r, g, b, 1);
    Quad(v, nullptr);
    glColor4f(1, 1, 1, 1);
}

// Draws as the game's 2-D passes do: over the landscape display, turned by
// the rotation, into the portrait frame. Red marks the top left, green the
// bottom right. The clear covers the whole framebuffer, as a frame's does.
void DrawLandscapeMarks(GLuint frame, int rotation) {
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frame);
    glViewport(0, 0, 320, 480);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glRotatef(float(rotation), 0, 0, 1);
    if (rotation == 0) glOrthof(0, 320, 0, 480, -1, 1);
    else glOrthof(0, 480, 0, 320, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float w = rotation == 0 ? 320.0f : 480.0f, h = rotation == 0 ? 480.0f : 320.0f;
    Square(0, h - 60, 1, 0, 0);
    Square(w - 60, 0, 0, 1, 0);
}

// A frame with every kind of colour in it: noise drawn texel for texel over
// a clear of another colour, which also lands beyond the frame's corner.
void DrawNoise(GLuint frame, GLuint noise) {
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frame);
    glViewport(0, 0, 320, 480);
    glClearColor(0.8f, 0.3f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, noise);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const GLfloat v[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLfloat uv[] = {0, 0, 320.0f / kSide, 0, 0, 480.0f / kSide, 320.0f / kSide, 480.0f / kSide};
    Quad(v, uv);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

GLuint MakeNoise() {
    std::vector<uint8_t> texels(size_t(kSide) * kSide * 4);
    uint32_t state = 12345;
    for (uint8_t &t : texels) {
        state = state * 1664525u + 1013904223u;
        t = uint8_t(state >> 24);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

std::vector<uint8_t> ReadWindow(int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Only the colour shows; the window has no alpha to speak of.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

// The fixture's 480 x 320 pbuffer stands in for the window.
class PortraitBlitTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        ASSERT_TRUE(glext::Load());
        mFrame.reset(new FrameTexture);
        ASSERT_TRUE(mFrame->complete);
    }
    void TearDown() override {
        mFrame.reset();
        GlFixture::TearDown();
    }

    std::unique_ptr<FrameTexture> mFrame;
};

}  // namespace

TEST_F(PortraitBlitTest, TurnedFrameShowsUprightInALandscapeWindow) {
    for (int rotation : {-90, 90}) {
        DrawLandscapeMarks(mFrame->frame, rotation);
        glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 2, 3, 4);
        mFrame->Show(rotation, 480, 320);
        GLint bound = 0, scissor[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        EXPECT_EQ(GLuint(bound), mFrame->frame) << "the frame's framebuffer is bound again";
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[1], 0.5f);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        EXPECT_EQ(scissor[2], 3);
        glDisable(GL_SCISSOR_TEST);
        glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        EXPECT_TRUE(NearColour(PixelAt(30, 290), Rgba(255, 0, 0))) << rotation;  // top left
        EXPECT_TRUE(NearColour(PixelAt(450, 30), Rgba(0, 255, 0))) << rotation;  // bottom right
        EXPECT_TRUE(NearColour(PixelAt(240, 160), Rgba(0, 0, 0))) << rotation;
    }
}

TEST_F(PortraitBlitTest, UnturnedFrameIsFittedBetweenBars) {
    DrawLandscapeMarks(mFrame->frame, 0);
    // Whatever the window held before: the bars come out black.
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    mFrame->Show(0, 480, 320);
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    // 320 x 480 scaled by 2/3 to 213 x 320, centred: x from about 133 to 347.
    EXPECT_TRUE(NearColour(PixelAt(145, 305), Rgba(255, 0, 0)));
    EXPECT_TRUE(NearColour(PixelAt(335, 15), Rgba(0, 255, 0)));
    EXPECT_TRUE(NearColour(PixelAt(20, 305), Rgba(0, 0, 0)));
    EXPECT_TRUE(NearColour(PixelAt(470, 5), Rgba(0, 0, 0)));
}

// Drawn straight from the frame's texture, the window shows to the pixel
// what reading the frame back and drawing the copy showed, bars and edges
// included, at the default window size and at sizes that scale by fractions.
// One pbuffer holds every window size in its corner.
TEST(PortraitBlitWindowTest, AFrameShowsAsTheReadBackFrameDid) {
    struct Case {
        int width, height, rotation;
    };
    const Case cases[] = {{960, 640, -90}, {1001, 733, 90}, {640, 960, 0}};
    EglHeadless gl;
    ASSERT_TRUE(gl.Create(1001, 960));
    ASSERT_TRUE(gl.MakeCurrent());
    ASSERT_TRUE(glext::Load());
    {
        FrameTexture frame;
        ASSERT_TRUE(frame.complete);
        const GLuint noise = MakeNoise();
        ReadBackPresent readBack;
        for (const Case &c : cases) {
            DrawNoise(frame.frame, noise);
            readBack.Show(frame.frame, 320, 480, kSide, c.rotation, c.width, c.height);
            const std::vector<uint8_t> before = ReadWindow(c.width, c.height);
            // Another frame first, so nothing of the old present lingers.
            DrawLandscapeMarks(frame.frame, c.rotation);
            frame.Show(c.rotation, c.width, c.height);
            DrawNoise(frame.frame, noise);
            frame.Show(c.rotation, c.width, c.height);
            const std::vector<uint8_t> now = ReadWindow(c.width, c.height);
            size_t differing = 0;
            for (size_t i = 0; i < now.size(); ++i) differing += now[i] != before[i];
            EXPECT_EQ(differing, 0u) << c.width << " x " << c.height << ", rotation " << c.rotation;
        }
        glDeleteTextures(1, &noise);
    }
    gl.Destroy();
}
