#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include "Target/desktop/GlExtensions.h"
#include "Target/desktop/PortraitBlit.h"
#include "kit/GlFixture.h"

using namespace testkit;

namespace {

// The fixture's 480 x 320 pbuffer stands in for the window.
class PortraitBlitTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        ASSERT_TRUE(glext::Load());
        glext::GenRenderbuffersOES(1, &mColour);
        glext::BindRenderbufferOES(GL_RENDERBUFFER_OES, mColour);
        glext::RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGB565_OES, 320, 480);
        glext::GenFramebuffersOES(1, &mFrame);
        glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, mFrame);
        glext::FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, mColour);
        ASSERT_EQ(glext::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
    }
    void TearDown() override {
        mBlit.Release();
        glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        glext::DeleteFramebuffersOES(1, &mFrame);
        glext::DeleteRenderbuffersOES(1, &mColour);
        GlFixture::TearDown();
    }

    // Draws as the game's 2-D passes do: over the landscape display, turned
    // by the rotation, into the portrait frame. Red marks the top left,
    // green the bottom right.
    void DrawLandscapeMarks(int rotation) {
        glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, mFrame);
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
    void Square(float x, float y, float r, float g, float b) {
        const GLfloat v[] = {x, y, x + 60, y, x, y + 60, x + 60, y + 60};
        glColor4f(r, g, b, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, v);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    GLuint mColour = 0, mFrame = 0;
    PortraitBlit mBlit;
};

}  // namespace

TEST_F(PortraitBlitTest, TurnedFrameShowsUprightInALandscapeWindow) {
    for (int rotation : {-90, 90}) {
        DrawLandscapeMarks(rotation);
        glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
        mBlit.Draw(mFrame, 320, 480, rotation, 480, 320);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        EXPECT_EQ(GLuint(bound), mFrame) << "the frame's framebuffer is bound again";
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[1], 0.5f);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        EXPECT_TRUE(NearColour(PixelAt(30, 290), Rgba(255, 0, 0))) << rotation;  // top left
        EXPECT_TRUE(NearColour(PixelAt(450, 30), Rgba(0, 255, 0))) << rotation;  // bottom right
        EXPECT_TRUE(NearColour(PixelAt(240, 160), Rgba(0, 0, 0))) << rotation;
    }
}

TEST_F(PortraitBlitTest, UnturnedFrameIsFittedBetweenBars) {
    DrawLandscapeMarks(0);
    mBlit.Draw(mFrame, 320, 480, 0, 480, 320);
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    // 320 x 480 scaled by 2/3 to 213 x 320, centred: x from about 133 to 347.
    EXPECT_TRUE(NearColour(PixelAt(145, 305), Rgba(255, 0, 0)));
    EXPECT_TRUE(NearColour(PixelAt(335, 15), Rgba(0, 255, 0)));
    EXPECT_TRUE(NearColour(PixelAt(20, 305), Rgba(0, 0, 0)));
}
