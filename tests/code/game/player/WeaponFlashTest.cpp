/*
 * Tests the muzzle flash a weapon owns: when it draws, at which pose, and which animation it
 * plays. A gun given to the player names its flash model, a shot switches the flash on, and the
 * DrawMuzzleFlash event asks it to draw. The model notes the matrix of each draw, and the tests
 * compare it with one built from the weapon's pose at the shot. Where a model is wanted, it is
 * made before the gun that names it.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <array>
#include <set>

#include "PlayerKit.h"
#include "code/game/player/WeaponFlash.h"

using namespace playertest;

namespace {

// Sixteen floats, column by column as OpenGL returns them; std::array brings the == that the draw
// check uses.
typedef std::array<float, 16> MvMatrix;

MvMatrix CurrentModelView() {
    MvMatrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// Notes the model-view matrix it is drawn under.
class PoseModel : public TestModel {
public:
    explicit PoseModel(Properties &props) : TestModel(props) {}
    void Draw() override {
        TestModel::Draw();
        poses.push_back(CurrentModelView());
    }
    std::vector<MvMatrix> poses;
};

class WeaponFlashTest : public LoadedPlayerTest {
protected:
    void SetUp() override {
        LoadedPlayerTest::SetUp();
        // The class name has to be registered before MakePoseModel asks for a resource of that
        // class.
        module->resources.models.factory.Register("PoseModel", &NewModel<PoseModel>);
    }

    // Null if the resource made is not a PoseModel.
    boost::shared_ptr<PoseModel> MakePoseModel(const std::string &modelName) {
        Properties p;
        p.Set("classname", "PoseModel");
        p.Set("name", modelName);
        boost::shared_ptr<Model> model;
        module->resources.CreateResource(model, p);
        return boost::dynamic_pointer_cast<PoseModel>(model);
    }

    boost::shared_ptr<Weapon> Gun(const std::string &weaponName, const std::string &flashName) {
        Properties bag = WeaponBag(weaponName);
        bag.Set("flashname", flashName);
        bag.Set<float>("shot_delay", 3.0f);
        return Give(*player, bag);
    }

    // The game's draw of the flashes, with a world transform in place that
    // the flash must neither use nor disturb.
    MvMatrix DrawFlashes() {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(5.0f, 6.0f, 7.0f);
        const MvMatrix before = CurrentModelView();
        GLint depth = 0;
        // Equal matrices alone would not show an unmatched glPushMatrix, since a push leaves a
        // copy of the same matrix on top, so the depth is compared too.
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        Properties none;
        SendGameEvent("DrawMuzzleFlash", none);
        GLint after = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
        EXPECT_EQ(after, depth);
        EXPECT_EQ(CurrentModelView(), before);
        return before;
    }
};

// The eye-relative placement the weapon gives its own model.
MvMatrix ExpectedPose(const Vector3 &pos, const Vector3 &angles) {
    // OpenGL applies the last call to the model first: turn about y, tilt about x, move to pos,
    // then half a turn about y. A pos of (1, 2, 3) thus ends at (-1, 2, -3). Starting from the
    // identity keeps any world transform out of it.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(pos.x, pos.y, pos.z);
    glRotatef(angles.x, 1.0f, 0.0f, 0.0f);
    glRotatef(angles.y, 0.0f, 1.0f, 0.0f);
    const MvMatrix m = CurrentModelView();
    glPopMatrix();
    return m;
}

void ExpectNear(const MvMatrix &a, const MvMatrix &b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-4f) << i;
}

}  // namespace

TEST_F(WeaponFlashTest, DrawsOnlyAfterAShotUntilTheWeaponIsLowered) {
    boost::shared_ptr<PoseModel> model = MakePoseModel("shotgun_flash");
    boost::shared_ptr<Weapon> shotgun = Gun("shotgun", "shotgun_flash");
    WeaponFlash *flash = dynamic_cast<WeaponFlash *>(shotgun->flash.get());
    ASSERT_NE(flash, nullptr);

    game->Tick();
    DrawFlashes();
    EXPECT_EQ(model->draws, 0);

    // The pose is read after this aim has had its tick and before the shot, so it is the one the
    // flash has to keep.
    game->aimPoint = Vector2(300.0f, 200.0f);
    game->Tick();
    const Vector3 firstPos = shotgun->drawPosition;
    const Vector3 firstAngles = shotgun->drawAngles;
    Shoot();
    EXPECT_TRUE(flash->active);
    EXPECT_EQ(flash->drawPos, firstPos);
    EXPECT_EQ(flash->drawAngles, firstAngles);
    EXPECT_EQ(flash->modelController.GetAnimationName(), "fire");

    // It goes on drawing at the pose of the shot while the aim moves on.
    game->aimPoint = Vector2(100.0f, 40.0f);
    for (int frame = 0; frame < 3; ++frame) {
        game->Tick();
        DrawFlashes();
    }
    // Checked before the loop, which would pass on an empty list. The final count of 4 is these
    // three frames and one draw after the second shot; the draws before the first shot and after
    // lowering add none.
    ASSERT_EQ(model->poses.size(), 3u);
    for (const MvMatrix &pose : model->poses) ExpectNear(pose, ExpectedPose(firstPos, firstAngles));

    // A later shot moves it.
    game->Tick(5);
    Shoot();
    EXPECT_NE(flash->drawPos, firstPos);
    DrawFlashes();
    ASSERT_EQ(model->poses.size(), 4u);
    ExpectNear(model->poses.back(), ExpectedPose(flash->drawPos, flash->drawAngles));

    // Put away: no more drawing.
    shotgun->SetActive(false);
    EXPECT_FALSE(flash->active);
    DrawFlashes();
    EXPECT_EQ(model->draws, 4);
}

TEST_F(WeaponFlashTest, TheMachineGunPicksOneOfFourFlashes) {
    MakePoseModel("mg_flash");
    boost::shared_ptr<Weapon> machinegun = Gun("machinegun", "mg_flash");
    std::set<std::string> seen;
    // If the four are equally likely, forty shots all showing the same one is practically
    // impossible, so asking for two different ones does not make the test flaky.
    for (int shot = 0; shot < 40; ++shot) {
        Shoot();
        game->Tick(4);
        seen.insert(machinegun->flash->modelController.GetAnimationName());
    }
    for (const std::string &animation : seen)
        EXPECT_TRUE(animation == "fire1" || animation == "fire2" || animation == "fire3" || animation == "fire4")
            << animation;
    EXPECT_GE(seen.size(), 2u);
}

TEST_F(WeaponFlashTest, AFlashWithoutAModelNeverDraws) {
    boost::shared_ptr<Weapon> shotgun = Gun("shotgun", "no_such_flash");
    WeaponFlash *flash = dynamic_cast<WeaponFlash *>(shotgun->flash.get());
    ASSERT_NE(flash, nullptr);
    Shoot();
    // The shot still switches the flash on; it is the draw that has to cope with the invalid
    // controller and leave the matrix stack as it was.
    EXPECT_TRUE(flash->active);
    DrawFlashes();
    EXPECT_FALSE(flash->modelController.IsValid());
}
