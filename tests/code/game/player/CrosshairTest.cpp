/*
 * Checks how a crosshair keeps its position on a 480 by 320 screen, finds its model through the
 * bag's "crosshair" key and draws it. Named builds such a bag, and MakeModel supplies a model that
 * records its draws and colours. GL state is set before a draw and read back after it, which shows
 * what Draw changed.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerKit.h"
#include "code/game/player/Crosshair.h"

using namespace playertest;

namespace {

class CrosshairTest : public PlayerTest {
protected:
    Properties Named(const std::string &modelName) {
        Properties p;
        p.Set("crosshair", modelName);
        return p;
    }
    // Read before and after drawing: a push without its pop would show as a different depth.
    static int ModelViewDepth() {
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        return depth;
    }
};

}  // namespace

TEST_F(CrosshairTest, StaysOnTheScreen) {
    struct Case {
        Vector2 in;
        Vector2 out;
    } cases[] = {
        {{500, -10}, {480, 0}},
        {{480, 320}, {480, 320}},
        {{-0.5f, 321}, {0, 320}},
        {{240, 160}, {240, 160}},
        {{NAN, INFINITY}, {0, 320}},
    };
    Properties none;
    Crosshair crosshair(none);
    for (const Case &c : cases) {
        // NaN has to come out as 0, since a NaN left in place compares unequal to everything;
        // infinity ends at the far edge, 320.
        crosshair.SetPos(c.in);
        EXPECT_EQ(crosshair.GetPos().x, c.out.x) << c.in.x;
        EXPECT_EQ(crosshair.GetPos().y, c.out.y) << c.in.y;
    }
}

TEST_F(CrosshairTest, WithoutAModelDrawsNothingAndLeavesTheStateAlone) {
    MakeModel("ch");
    Properties none;
    Properties unknown = Named("no_such_model");
    Properties wrongType;
    wrongType.Set<float>("crosshair", 3.0f);
    for (Properties *props : {&none, &unknown, &wrongType}) {
        Crosshair crosshair(*props);
        // A real draw leaves this array off, as the next test shows, so finding it still on means
        // Draw did not get that far.
        glEnableClientState(GL_VERTEX_ARRAY);
        crosshair.Draw();
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(crosshair.controller.GetModel());
    }
    EXPECT_NE(Printed().find("WARNING: PROPERTY 'crosshair' failed to cast"), std::string::npos);
}

TEST_F(CrosshairTest, EachReticleDrawsInItsOwnColourAndRestoresTheState) {
    boost::shared_ptr<TestModel> model = MakeModel("ch");
    Properties none;
    boost::shared_ptr<Material> material(new Material(none));
    model->SetMaterial(material, 0);

    Properties props = Named("ch");
    // Both share one model and material, so each Draw has to set its own colour again.
    Crosshair red(props), blue(props);
    red.color = Vector4(1, 0, 0, 1);
    blue.color = Vector4(0, 0, 1, 0.5f);
    const int depth = ModelViewDepth();
    // Switched on first, so the checks at the end pass only if drawing turned them off.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    red.Draw();
    blue.Draw();

    ASSERT_EQ(model->drawnColors.size(), 2u);
    EXPECT_EQ(model->drawnColors[0].x, 1.0f);
    EXPECT_EQ(model->drawnColors[0].z, 0.0f);
    EXPECT_EQ(model->drawnColors[1].z, 1.0f);
    EXPECT_EQ(model->drawnColors[1].w, 0.5f);
    EXPECT_EQ(ModelViewDepth(), depth);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(CrosshairTest, AModelWithoutAMaterialStillDraws) {
    boost::shared_ptr<TestModel> model = MakeModel("bare");
    Properties props = Named("bare");
    Crosshair crosshair(props);
    crosshair.Draw();
    EXPECT_EQ(model->draws, 1);
}
