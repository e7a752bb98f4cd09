/*
 * Checks that the fixture's context reports OpenGL ES-CM 1.1 with framebuffer objects, and that a
 * clear and a flat-coloured triangle show up in pixels read back.
 */
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/GlKit.h"

using testkit::GlFixture;
using testkit::NearColour;
using testkit::Rgba;

TEST_F(GlFixture, ContextIsOpenGLES1WithFramebufferObjects) {
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    // Fatal, because building a std::string from a null pointer on the next line would be
    // undefined.
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version).find("OpenGL ES-CM 1.1"), std::string::npos) << version;
    const char *ext = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(ext, nullptr);
    EXPECT_NE(std::string(ext).find("GL_OES_framebuffer_object"), std::string::npos);
}

TEST_F(GlFixture, ClearsAndDrawsAnUntexturedTriangle) {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(NearColour(PixelAt(10, 10), Rgba(0, 0, 255)));

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel when the viewport is mWidth by mHeight, so vertices and probe points
    // share coordinates.
    glOrthof(0, float(mWidth), 0, float(mHeight), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A triangle covering the lower-left half of a 200x200 square at (100, 50).
    const GLfloat verts[] = {100, 50, 300, 50, 100, 250};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, verts);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The hypotenuse lies on x + y = 350: 120 + 70 = 190 falls inside, 280 + 230 = 510 outside.
    EXPECT_TRUE(NearColour(PixelAt(120, 70), Rgba(255, 0, 0)));   // inside
    EXPECT_TRUE(NearColour(PixelAt(280, 230), Rgba(0, 0, 255)));  // beyond the hypotenuse
    EXPECT_TRUE(NearColour(PixelAt(50, 50), Rgba(0, 0, 255)));    // left of it
}
