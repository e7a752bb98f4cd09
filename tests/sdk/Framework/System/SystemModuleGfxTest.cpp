/*
 * Runs the desktop graphics module against real OpenGL ES contexts, mostly on headless surfaces,
 * and judges it by reading back GL state and pixels. Create puts a module into the global,
 * Initialize ties it to a surface, and FrameBegin and FrameEnd enclose the drawing. Tests without
 * the fixture build and drop the module themselves, then release the surface's context. The last
 * test spreads one module over two threads, each with its own context and both using the same
 * framebuffer.
 */
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <thread>

#include "Engine/Camera.h"
#include "System/SystemModuleGfxDesktop.h"
#include "Target/desktop/GfxSurfaceHeadless.h"
#include "Target/desktop/GfxWindowSdl.h"
#include "Target/desktop/GlExtensions.h"
#include "Target/desktop/PvrTexture.h"
#include "kit/DebugCapture.h"
#include "kit/GfxKit.h"
#include "kit/GlDraw.h"
#include "kit/GlKit.h"
#include "kit/PvrWriter.h"

using namespace testkit;

namespace {

// Leaves the queried renderbuffer bound, since GL can only be asked about the bound one. The value
// stays 0 if GL rejects the query.
GLint RenderbufferParameter(GLuint name, GLenum what) {
    GLint value = 0;
    glext::BindRenderbufferOES(GL_RENDERBUFFER_OES, name);
    glext::GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, what, &value);
    return value;
}

// Asks the framebuffer bound at the moment, so the module's own must be bound when this is called.
GLint Attachment(GLenum attachment) {
    GLint name = 0;
    glext::GetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, attachment,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_OES, &name);
    return name;
}

}  // namespace

TEST(SystemModuleGfx, CreateFillsTheGlobalInvalidUntilInitialized) {
    ASSERT_TRUE(SystemModuleGfx::Create());
    // Holding the first module keeps its memory in use, so the second cannot land on the same
    // address and pass for the first one.
    boost::shared_ptr<SystemModuleGfx> first = gGfx;
    EXPECT_FALSE(gGfx->IsValid());
    EXPECT_FALSE(gGfx->Initialize(nullptr)) << "no surface, no context";
    EXPECT_FALSE(gGfx->IsValid());
    ASSERT_TRUE(SystemModuleGfx::Create());
    EXPECT_NE(gGfx, first) << "a new module replaces the old";
    gGfx.reset();
}

TEST(SystemModuleGfx, WindowWithoutOpenGlFailsCleanly) {
    // Tests run on SDL's dummy video driver, which has no OpenGL.
    GfxWindowSdl window;
    const bool opened = window.Open("test", 480, 320);
    ASSERT_TRUE(SystemModuleGfx::Create());
    // Whether a window opens depends on the machine, so the failure path is checked only when it
    // did not.
    if (!opened) {
        EXPECT_FALSE(gGfx->Initialize(&window));
        EXPECT_FALSE(gGfx->IsValid());
        gGfx->FrameBegin();  // nothing to draw on: does nothing
        gGfx->FrameEnd(false);
    }
    gGfx.reset();
}

TEST(SystemModuleGfx, DepthBufferFollowsTheColourBuffer) {
    // A surface of another size: the depth buffer must match the colour
    // buffer or the framebuffer is incomplete.
    GfxSurfaceHeadless surface(240, 400);
    ASSERT_TRUE(SystemModuleGfx::Create());
    ASSERT_TRUE(gGfx->Initialize(&surface));
    EXPECT_TRUE(gGfx->IsValid());
    EXPECT_EQ(gGfx->GetDisplayWidth(), 240) << "the colour buffer's reported size";
    EXPECT_EQ(gGfx->GetDisplayHeight(), 400);
    // The size is read from the depth buffer itself, because the display size checked above comes
    // from the colour buffer alone.
    const GLuint depth = GLuint(Attachment(GL_DEPTH_ATTACHMENT_OES));
    EXPECT_EQ(RenderbufferParameter(depth, GL_RENDERBUFFER_WIDTH_OES), 240);
    EXPECT_EQ(RenderbufferParameter(depth, GL_RENDERBUFFER_HEIGHT_OES), 400);
    // The module goes first, while the context is still current, because GL objects can only be
    // deleted with a current context.
    gGfx.reset();
    surface.ReleaseCurrent();
}

TEST(SystemModuleGfx, IncompleteFramebufferLeavesTheModuleInvalid) {
    // Set up before Initialize, so the message written during the failure is caught.
    testkit::DebugCapture capture;
    GfxSurfaceHeadless empty(0, 0);  // no colour storage to be had
    ASSERT_TRUE(SystemModuleGfx::Create());
    EXPECT_FALSE(gGfx->Initialize(&empty));
    EXPECT_FALSE(gGfx->IsValid());
    // A failure: it prints whether or not the trace is on.
    EXPECT_EQ(capture.Errors(), "Failed to make complete framebuffer object\n");
    gGfx.reset();
    empty.ReleaseCurrent();
}

TEST_F(GfxFixture, FramebufferIsRgb565WithSixteenBitDepthInPortrait) {
    ASSERT_NE(Gfx().FrameBufferName(), 0u);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(GLuint(bound), Gfx().FrameBufferName()) << "the frame is drawn into the framebuffer";
    const GLuint colour = GLuint(Attachment(GL_COLOR_ATTACHMENT0_OES));
    const GLuint depth = GLuint(Attachment(GL_DEPTH_ATTACHMENT_OES));
    ASSERT_NE(colour, 0u);
    ASSERT_NE(depth, 0u);
    EXPECT_EQ(RenderbufferParameter(colour, GL_RENDERBUFFER_WIDTH_OES), 320);
    EXPECT_EQ(RenderbufferParameter(colour, GL_RENDERBUFFER_HEIGHT_OES), 480);
    // Red, green and blue take 5, 6 and 5 bits, which makes the 16 bits of a pixel.
    EXPECT_EQ(RenderbufferParameter(colour, GL_RENDERBUFFER_RED_SIZE_OES), 5);
    EXPECT_EQ(RenderbufferParameter(colour, GL_RENDERBUFFER_GREEN_SIZE_OES), 6);
    EXPECT_EQ(RenderbufferParameter(colour, GL_RENDERBUFFER_BLUE_SIZE_OES), 5);
    EXPECT_EQ(RenderbufferParameter(depth, GL_RENDERBUFFER_DEPTH_SIZE_OES), 16);
    EXPECT_EQ(RenderbufferParameter(depth, GL_RENDERBUFFER_WIDTH_OES), 320);
    EXPECT_EQ(RenderbufferParameter(depth, GL_RENDERBUFFER_HEIGHT_OES), 480);
    GLint viewport[4] = {};
    // Entries 2 and 3 are the viewport's width and height; a viewport of another size would scale
    // or cut the drawing.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 480);
}

TEST_F(GfxFixture, ClearColourTakesEffectAtTheNextFrame) {
    EXPECT_TRUE(NearColour(FramePixel(5, 5), Rgba(0, 0, 0))) << "starts black";
    gGfx->SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    // SetClearColor only stores the colour. The clearing is done by FrameBegin, so the pixels of
    // the running frame stay as they are.
    EXPECT_TRUE(NearColour(FramePixel(5, 5), Rgba(0, 0, 0))) << "not before the next frame";
    gGfx->FrameEnd(false);
    gGfx->FrameBegin();
    EXPECT_TRUE(NearColour(FramePixel(5, 5), Rgba(0, 0, 255)));
    // The far corner of a 320 by 480 frame, to show that the clear covers more than the area near
    // the origin.
    EXPECT_TRUE(NearColour(FramePixel(319, 479), Rgba(0, 0, 255)));
    gGfx->SetClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    gGfx->FrameEnd(true);  // the flag changes nothing
    gGfx->FrameBegin();
    EXPECT_TRUE(NearColour(FramePixel(160, 240), Rgba(255, 255, 0)));
}

TEST_F(GfxFixture, DepthTestWorksInTheFramebuffer) {
    OrthoPixels(320, 480);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Near green first, then far red over it: green stays.
    const GLfloat nearQuad[] = {0, 0, 0.5f, 100, 0, 0.5f, 0, 100, 0.5f, 100, 100, 0.5f};  // eye z toward the viewer
    // Shares the square from 50 to 100 with the near quad. Pixel 75,75 lies in both and must stay
    // green, while 125,125 lies only in this one and proves that it was drawn at all.
    const GLfloat farQuad[] = {50, 50, -0.5f, 150, 50, -0.5f, 50, 150, -0.5f, 150, 150, -0.5f};
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4f(0, 1, 0, 1);
    glVertexPointer(3, GL_FLOAT, 0, nearQuad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glColor4f(1, 0, 0, 1);
    glVertexPointer(3, GL_FLOAT, 0, farQuad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // GL state outlives the draw calls, so the array, the depth test and the colour are put back
    // before anything else draws.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    EXPECT_TRUE(NearColour(FramePixel(75, 75), Rgba(0, 255, 0)));
    EXPECT_TRUE(NearColour(FramePixel(125, 125), Rgba(255, 0, 0)));
}

TEST_F(GfxFixture, DisplaySizeFollowsTheRotation) {
    EXPECT_EQ(gGfx->GetDisplayWidth(), 320) << "the renderbuffer's size before any rotation";
    EXPECT_EQ(gGfx->GetDisplayHeight(), 480);
    struct Case {
        int degrees, width, height;
    } cases[] = {{-90, 480, 320}, {90, 480, 320}, {0, 320, 480}, {180, 480, 320}, {-90, 480, 320}};
    // Going from -90 to 90 must keep 480 by 320, so the size is worked out afresh for each angle
    // and not swapped again on every call. The table expects the swap for 180 as well.
    for (const Case &c : cases) {
        gGfx->SetDisplayRotation(c.degrees);
        EXPECT_EQ(gGfx->GetDisplayRotation(), c.degrees);
        EXPECT_EQ(gGfx->GetDisplayWidth(), c.width) << c.degrees;
        EXPECT_EQ(gGfx->GetDisplayHeight(), c.height) << c.degrees;
    }
    // The call must not override the size: it stays at the 480 by 320 of the last rotation, -90.
    gGfx->SetDisplayDimensions(1024, 768);
    EXPECT_EQ(gGfx->GetDisplayWidth(), 480);
    EXPECT_EQ(gGfx->GetDisplayHeight(), 320);
}

TEST_F(GfxFixture, ThirdInitializeChangesNothing) {
    const GLuint frame = Gfx().FrameBufferName();
    // A false result here does not mean a broken module. The call is refused, and the module stays
    // valid with the same framebuffer and can still draw, as the clear to green shows.
    EXPECT_FALSE(gGfx->Initialize(mSurface.get()));
    EXPECT_FALSE(gGfx->Initialize(nullptr));
    GfxSurfaceHeadless other;
    EXPECT_FALSE(gGfx->Initialize(&other)) << "another surface is not taken up";
    EXPECT_TRUE(gGfx->IsValid());
    EXPECT_EQ(Gfx().FrameBufferName(), frame);
    gGfx->SetClearColor(0, 1, 0, 1);
    gGfx->FrameBegin();
    EXPECT_TRUE(NearColour(FramePixel(10, 10), Rgba(0, 255, 0)));
}

TEST_F(GfxFixture, BindTexture2DSkipsWhatTheUnitHolds) {
    GLuint names[2];
    glGenTextures(2, names);
    // The binding query answers for the active unit, so the unit has to be selected before reading
    // it back.
    glActiveTexture(GL_TEXTURE0);
    gGfx->BindTexture2D(0, names[0]);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), names[0]);
    // Unbound behind the module's back: the record still says names[0], so no bind.
    glBindTexture(GL_TEXTURE_2D, 0);
    // The module compares with its own record and not with GL. Code that calls glBindTexture
    // directly therefore leaves the record out of date, and a later bind of the recorded name is
    // skipped.
    gGfx->BindTexture2D(0, names[0]);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    // Unit 1 has its own record.
    glActiveTexture(GL_TEXTURE1);
    gGfx->BindTexture2D(1, names[0]);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), names[0]);
    EXPECT_EQ(Gfx().BoundTexture(1), names[0]);
    // Unit 1 is emptied and unit 0 made active again, so later drawing does not start out on the
    // wrong unit.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(2, names);
}

TEST_F(GfxFixture, SetupViewLoadsTheCameraTransposed) {
    gGfx->SetDisplayRotation(-90);
    Camera camera;
    camera.LookAt(Vector3(1, 2, 3), Vector3(1, 2, 13), Vector3(0, 1, 0));
    camera.SnapFwd();
    // Matches the rotated display, 480 / 320.
    camera.SetAspect(1.5f);
    SetupView(camera);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // The projection is left as the current matrix, so a caller must select the modelview matrix
    // before changing it.
    EXPECT_EQ(mode, GL_PROJECTION);
    Matrix view, projection;
    camera.CalculateViewMatrix(view);
    camera.CalculateProjectionMatrix(projection);
    GLfloat glView[16], glProjection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, glView);
    glGetFloatv(GL_PROJECTION_MATRIX, glProjection);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The engine stores rows one after another and GL columns, so view.m[3], row 0 and
            // column 3, has to appear as glView[12].
            EXPECT_FLOAT_EQ(glView[c * 4 + r], view.m[r * 4 + c]);
            EXPECT_FLOAT_EQ(glProjection[c * 4 + r], projection.m[r * 4 + c]);
        }
    }
    // A point straight ahead draws at the frame's centre.
    glMatrixMode(GL_MODELVIEW);
    // Surrounds the point (1, 2, 13), ten units ahead of the camera at (1, 2, 3), so the centre
    // pixel falls inside the triangle.
    const GLfloat tri[] = {0.5f, 1.5f, 13, 1.5f, 1.5f, 13, 1, 2.5f, 13};
    glColor4f(1, 0, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, tri);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
    EXPECT_TRUE(NearColour(FramePixel(160, 240), Rgba(255, 0, 255)));
}

// The shell's two threads: the first context is made on one, the drawing
// context on the other, which draws into the shared framebuffer.
TEST(SystemModuleGfxThreads, GameThreadDrawsIntoTheFramebufferOfTheFirstContext) {
    GfxSurfaceHeadless surface;
    ASSERT_TRUE(SystemModuleGfx::Create());
    ASSERT_TRUE(gGfx->Initialize(&surface));
    gGfx->SetDisplayRotation(-90);

    // A texture made in the first context, to be drawn from the second.
    const std::vector<uint32_t> texels(4, Rgba(255, 128, 0));
    Bytes file = PvrFile(kPvrTypeRgba8888, 2, 2, {PvrRgba8888Level(2, 2, texels)});
    GLuint texture = 0;
    ASSERT_NE(PvrLoadTextureFromPointer(file.data(), file.size(), &texture, nullptr), 0);
    // The upload must be complete before the other context draws with the texture; shared objects
    // give no such order by themselves.
    glFinish();

    bool initialized = false;
    // Written by the game thread and read here only after join, which orders the accesses, so no
    // lock is needed. If Initialize fails they stay 0 and the colour checks fail.
    uint32_t cleared = 0, drawn = 0, textured = 0;
    std::thread game([&] {
        initialized = gGfx->Initialize(&surface);
        if (!initialized) return;
        gGfx->SetClearColor(0, 0, 1, 1);
        gGfx->FrameBegin();
        OrthoPixels(320, 480);
        glColor4f(1, 0, 0, 1);
        DrawTexturedQuad(0, 0, 0, 100, 100);
        glColor4f(1, 1, 1, 1);
        DrawTexturedQuad(texture, 200, 300, 300, 400);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (static_cast<SystemModuleGfxDesktop *>(gGfx.get())->ReadFrame(rgba, w, h)) {
            auto at = [&](int x, int y) {
                // Four bytes per pixel, row after row: with a width of 320, pixel 50,50 starts at
                // byte (50 * 320 + 50) * 4 = 64200.
                const uint8_t *p = &rgba[(size_t(y) * w + x) * 4];
                return Rgba(p[0], p[1], p[2], p[3]);
            };
            cleared = at(160, 200);
            drawn = at(50, 50);
            textured = at(250, 350);
        }
        gGfx->FrameEnd(false);
        // Finishes the drawing before the context is let go, so the first thread reads a complete
        // frame.
        glFinish();
        // A context is current to one thread, so the release has to happen on the thread that
        // holds it.
        surface.ReleaseCurrent();
    });
    game.join();
    EXPECT_TRUE(initialized);
    EXPECT_TRUE(gGfx->IsValid());
    EXPECT_TRUE(NearColour(cleared, Rgba(0, 0, 255)));
    EXPECT_TRUE(NearColour(drawn, Rgba(255, 0, 0)));
    // Green 128 has no exact place in 6 bits: the nearest step, 32 of 63, reads back as about 130,
    // so the comparison needs some slack.
    EXPECT_TRUE(NearColour(textured, Rgba(255, 128, 0)));

    // The first thread sees the same frame.
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(static_cast<SystemModuleGfxDesktop *>(gGfx.get())->ReadFrame(rgba, w, h));
    EXPECT_TRUE(NearColour(Rgba(rgba[(50 * 320 + 50) * 4], rgba[(50 * 320 + 50) * 4 + 1], rgba[(50 * 320 + 50) * 4 + 2]),
                           Rgba(255, 0, 0)));
    glDeleteTextures(1, &texture);
    gGfx.reset();
    surface.ReleaseCurrent();
}
