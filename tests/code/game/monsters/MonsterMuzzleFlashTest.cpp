#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <array>

#include "MonsterKit.h"
#include "code/game/materials/MaterialDOT3.h"
#include "kit/GfxKit.h"

using namespace monstertest;

namespace {

typedef std::array<float, 16> GlMatrix;

// A model that says whether it is valid, and notes each draw with the
// modelview matrix and the colour its material carried.
class DrawnModel : public FakeModel {
public:
    DrawnModel(Properties &props, const std::map<std::string, unsigned> &frames) : FakeModel(props, frames) {}
    bool IsValid() const override { return valid; }
    void Draw() override {
        GlMatrix m;
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        matrices.push_back(m);
        if (boost::shared_ptr<Material> material = GetMaterial())
            colours.push_back(Vector4(material->color[0], material->color[1], material->color[2], material->color[3]));
        if (MaterialDOT3 *dot3 = dynamic_cast<MaterialDOT3 *>(GetMaterial().get())) scales.push_back(dot3->rgbScale);
    }
    bool valid = true;
    std::vector<GlMatrix> matrices;
    std::vector<Vector4> colours;
    std::vector<float> scales;
};

boost::shared_ptr<DrawnModel> Store(ResourceManager &resources, const std::string &name,
                                    const std::map<std::string, unsigned> &frames,
                                    boost::shared_ptr<Material> material) {
    Properties none;
    boost::shared_ptr<DrawnModel> model(new DrawnModel(none, frames));
    model->name = name;
    if (material) model->SetMaterial(material, 0);
    boost::shared_ptr<Model> stored = model;
    resources.models.objects.Set(name, stored);
    return model;
}

boost::shared_ptr<MaterialDOT3> Dot3() {
    Properties none;
    return boost::shared_ptr<MaterialDOT3>(new MaterialDOT3(none));
}

// A monster whose class wants its warning reticle drawn, with these values.
class Warner : public PlainMonster {
public:
    explicit Warner(Properties &props) : PlainMonster(props) {}
    static boost::shared_ptr<GameObject> Create(Properties &p) { return boost::shared_ptr<GameObject>(new Warner(p)); }
    bool GetWarningShotReticleParams(float &s, Vector4 &c) override {
        if (!warns) return false;
        s = scale;
        c = colour;
        return true;
    }
    bool warns = true;
    float scale = 1.5f;
    Vector4 colour{1.0f, 0.5f, 0.0f, 0.75f};
};

class MuzzleFlashTest : public MonsterTest {
protected:
    // A monster on a model with a brightening material, its flash linked.
    boost::shared_ptr<PlainMonster> Shooter(const std::string &name) {
        material = Dot3();
        Store(app.Resources(), "imp", {{"idle", 4}}, material);
        boost::shared_ptr<PlainMonster> m = MakePlain(name, "{ modelname = 'imp' }");
        m->muzzleFlash.LinkModelMaterial(m->modelController);
        return m;
    }
    bool LitAfter(PlainMonster &m, int ticks) {
        game.Tick(ticks);
        return m.muzzleFlash.IsLit();
    }
    float Scale(PlainMonster &m) {
        m.muzzleFlash.ApplyMonsterMaterialChanges();
        return material->rgbScale;
    }
    boost::shared_ptr<MaterialDOT3> material;
};

}  // namespace

TEST_F(MuzzleFlashTest, AFlashLightsForItsTimeAndBrightensTheModelMeanwhile) {
    boost::shared_ptr<PlainMonster> m = Shooter("m");
    ASSERT_EQ(m->muzzleFlash.material, material.get());
    EXPECT_EQ(Scale(*m), 2.0f);
    m->muzzleFlash.Start(0.5f, 0.0f);
    EXPECT_EQ(material->rgbScale, 4.0f);
    // Fifteen ticks make half a second.
    EXPECT_TRUE(LitAfter(*m, 14));
    EXPECT_EQ(Scale(*m), 4.0f);
    EXPECT_FALSE(LitAfter(*m, 2));
    EXPECT_EQ(Scale(*m), 2.0f);

    // A start while lit runs the first start's length again from then; the new length is ignored.
    m->muzzleFlash.Start(0.5f, 0.0f);
    game.Tick(9);
    m->muzzleFlash.Start(2.0f, 3.0f);
    EXPECT_TRUE(LitAfter(*m, 14));
    EXPECT_FALSE(LitAfter(*m, 2));

    // A forced stop darkens at once.
    m->muzzleFlash.Start(0.5f, 0.0f);
    m->muzzleFlash.ForceStop();
    EXPECT_FALSE(m->muzzleFlash.IsLit());
    EXPECT_EQ(material->rgbScale, 2.0f);
}

TEST_F(MuzzleFlashTest, TheFlashModelIsTheMonstersModelNameWithFlashAfterIt) {
    Store(app.Resources(), "imp_flash", {{"idle", 3}}, Dot3());
    boost::shared_ptr<PlainMonster> m = Shooter("m");
    ASSERT_TRUE(m->muzzleFlash.flashController.GetModel());
    EXPECT_EQ(m->muzzleFlash.flashController.GetModel()->name, "imp_flash");
    EXPECT_EQ(m->muzzleFlash.flashController.GetAnimationName(), "idle");
    EXPECT_FALSE(m->muzzleFlash.ShouldDraw());
    m->muzzleFlash.Start(0.5f, 0.0f);
    EXPECT_TRUE(m->muzzleFlash.ShouldDraw());

    // Without a cached flash model nothing draws, though the model still brightens.
    boost::shared_ptr<PlainMonster> plain = MakePlain("p");
    EXPECT_FALSE(plain->muzzleFlash.flashController.GetModel());
    boost::shared_ptr<PlainMonster> bare = Shooter("bare");
    bare->muzzleFlash.flashController.SetModel(boost::shared_ptr<Model>());
    bare->muzzleFlash.Start(0.5f, 0.0f);
    EXPECT_FALSE(bare->muzzleFlash.ShouldDraw());
    EXPECT_EQ(Scale(*bare), 4.0f);
}

TEST_F(MuzzleFlashTest, WithoutALinkedMaterialNothingBrightensOrDraws) {
    Store(app.Resources(), "imp_flash", {{"idle", 3}}, Dot3());
    material = Dot3();
    Store(app.Resources(), "imp", {{"idle", 4}}, material);
    // The class never links (as a zombie does not).
    boost::shared_ptr<PlainMonster> unlinked = MakePlain("u", "{ modelname = 'imp' }");
    material->SetRgbScale(1.0f);
    unlinked->muzzleFlash.Start(0.5f, 0.0f);
    EXPECT_TRUE(unlinked->muzzleFlash.IsLit());
    EXPECT_FALSE(unlinked->muzzleFlash.ShouldDraw());
    EXPECT_EQ(Scale(*unlinked), 1.0f);

    // A model whose material cannot brighten links nothing; nor does one without a model.
    Properties none;
    boost::shared_ptr<Material> plainMaterial(new Material(none));
    Store(app.Resources(), "dull", {{"idle", 4}}, plainMaterial);
    boost::shared_ptr<PlainMonster> dull = MakePlain("d", "{ modelname = 'dull' }");
    dull->muzzleFlash.LinkModelMaterial(dull->modelController);
    EXPECT_EQ(dull->muzzleFlash.material, nullptr);
    ModelController empty;
    dull->muzzleFlash.LinkModelMaterial(empty);
    EXPECT_EQ(dull->muzzleFlash.material, nullptr);
}

namespace {

// The drawing side, with a live GL context: the flash in the monster's frame
// and the warning reticle over the monster on the screen.
class MonsterDrawTest : public testkit::ModuleGfxFixture {
protected:
    void SetUp() override {
        ModuleGfxFixture::SetUp();
        RegisterMonsterObjects(game.objects.factory);
        game.objects.factory.Register("Warner", &Warner::Create);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        material = Dot3();
        body = Store(module->GetResourceManager(), "imp", {{"idle", 4}}, material);
        flash = Store(module->GetResourceManager(), "imp_flash", {{"idle", 2}}, Dot3());
        Properties none;
        reticleMaterial.reset(new Material(none));
        reticle = Store(module->GetResourceManager(), "warn", {{"idle", 1}}, reticleMaterial);
    }
    void TearDown() override {
        game.objects.objects.Clear();
        ModuleGfxFixture::TearDown();
    }
    boost::shared_ptr<Warner> Make(const std::string &name, const Vector3 &at, bool link = true) {
        Properties p;
        p.Set("classname", "Warner");
        p.Set("name", name);
        p.Set("modelname", "imp");
        p.Set("crosshair", "warn");
        p.Set<float>("tx", at.x);
        p.Set<float>("ty", at.y);
        p.Set<float>("tz", at.z);
        p.Set<float>("eyeoffsety", 2.0f);
        boost::shared_ptr<Warner> m = boost::dynamic_pointer_cast<Warner>(game.objects.Instance(p));
        if (m && link) m->muzzleFlash.LinkModelMaterial(m->modelController);
        return m;
    }
    void DrawFlash(Monster &m) {
        Properties none;
        m.OnDrawMuzzleFlash(none);
    }

    testkit::DebugCapture lines;
    VisGame game;
    boost::shared_ptr<MaterialDOT3> material;
    boost::shared_ptr<DrawnModel> body, flash, reticle;
    boost::shared_ptr<Material> reticleMaterial;
};

}  // namespace

TEST_F(MonsterDrawTest, TheFlashDrawsInTheMonstersFrameOnlyWhileLitLinkedAndShown) {
    boost::shared_ptr<Warner> m = Make("m", Vector3(3.0f, 0.0f, 7.0f));
    boost::shared_ptr<Warner> unlinked = Make("u", Vector3(), false);
    DrawFlash(*m);
    EXPECT_TRUE(flash->matrices.empty());

    m->muzzleFlash.Start(0.5f, 0.0f);
    unlinked->muzzleFlash.Start(0.5f, 0.0f);
    DrawFlash(*m);
    DrawFlash(*unlinked);
    ASSERT_EQ(flash->matrices.size(), 1u);
    EXPECT_EQ(flash->matrices[0][12], 3.0f);
    EXPECT_EQ(flash->matrices[0][14], 7.0f);
    GlMatrix now;
    glGetFloatv(GL_MODELVIEW_MATRIX, now.data());
    EXPECT_EQ(now[12], 0.0f);

    // The body is drawn bright while the flash is lit, and normally after.
    m->OnDraw();
    game.Tick(16);
    m->OnDraw();
    EXPECT_EQ(body->scales, (std::vector<float>{4.0f, 2.0f}));

    // An invalid flash model or a hidden monster shows nothing.
    m->muzzleFlash.Start(0.5f, 0.0f);
    flash->valid = false;
    DrawFlash(*m);
    flash->valid = true;
    m->hidden = true;
    DrawFlash(*m);
    EXPECT_EQ(flash->matrices.size(), 1u);
}

TEST_F(MonsterDrawTest, TheWarningReticleSitsOverTheMonsterOnlyWhenItIsInFront) {
    // The camera at the origin looks along +z.
    game.withCamera = true;
    game.PlaceCamera(Vector3());
    boost::shared_ptr<Warner> ahead = Make("ahead", Vector3(0.0f, -2.0f, 50.0f));
    ahead->OnDrawUI();
    ASSERT_EQ(reticle->colours.size(), 1u);
    EXPECT_EQ(reticle->colours[0].y, 0.5f);
    EXPECT_EQ(reticle->colours[0].w, 0.75f);
    EXPECT_EQ(ahead->reticle.scale, 1.5f);
    // Its eye is level with the camera, straight ahead: the screen's centre.
    Vector2 centre;
    ASSERT_TRUE(game.camera.Project(Vector3(0.0f, 0.0f, 50.0f), centre));
    EXPECT_NEAR(ahead->reticle.GetPos().x, std::min(centre.x, 480.0f), 1e-3f);
    EXPECT_NEAR(ahead->reticle.GetPos().y, std::min(centre.y, 320.0f), 1e-3f);

    // Behind the camera, not wanted, or without a usable model: nothing.
    boost::shared_ptr<Warner> behind = Make("behind", Vector3(0.0f, 0.0f, -50.0f));
    behind->OnDrawUI();
    ahead->warns = false;
    ahead->OnDrawUI();
    ahead->warns = true;
    reticle->valid = false;
    ahead->OnDrawUI();
    reticle->valid = true;
    game.withCamera = false;
    ahead->OnDrawUI();
    game.withCamera = true;
    EXPECT_EQ(reticle->colours.size(), 1u);

    // Far off to the side but in front, it is held at the screen's edge.
    boost::shared_ptr<Warner> aside = Make("aside", Vector3(5000.0f, 0.0f, 10.0f));
    aside->OnDrawUI();
    ASSERT_EQ(reticle->colours.size(), 2u);
    const float x = aside->reticle.GetPos().x;
    EXPECT_TRUE(x == 0.0f || x == 480.0f) << x;
}
