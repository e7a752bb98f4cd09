/*
 * Checks that the game's material kinds can be made by class name and that they find their
 * textures by name. The first test registers the creators in a fresh resource manager and compares
 * the dynamic type of each material made. The fixture test fills the active module's store with
 * textures and builds materials against it, then removes the module to show that the lookup
 * depends on it.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "Engine/ResourceManager.h"
#include "code/game/materials/GameMaterials.h"
#include "code/game/materials/MaterialBlend.h"
#include "code/game/materials/MaterialDOT3.h"
#include "code/game/materials/MaterialDiffuse.h"
#include "code/game/materials/MaterialDiffuseMulti.h"
#include "code/game/materials/MaterialGlow.h"
#include "code/game/materials/MaterialParticle.h"
#include "code/game/materials/MaterialSentry.h"
#include "kit/DebugCapture.h"
#include "tests/code/game/materials/MaterialsKit.h"

TEST(GameMaterials, RegistersEveryKindUnderItsClassName) {
    ResourceManager resources;
    ASSERT_TRUE(RegisterGameMaterials(resources));
    struct Kind {
        const char *classname;
        const std::type_info &type;
    } kinds[] = {
        {"MaterialBlend", typeid(MaterialBlend)},       {"MaterialDiffuseMulti", typeid(MaterialDiffuseMulti)},
        {"MaterialDiffuse", typeid(MaterialDiffuse)},   {"MaterialDOT3", typeid(MaterialDOT3)},
        {"MaterialGlow", typeid(MaterialGlow)},         {"MaterialParticle", typeid(MaterialParticle)},
        {"MaterialSentry", typeid(MaterialSentry)},
    };
    for (const Kind &k : kinds) {
        Properties p;
        p.Set("classname", k.classname);
        p.Set("name", std::string("a ") + k.classname);
        boost::shared_ptr<Material> made;
        ASSERT_TRUE(resources.CreateResource(made, p)) << k.classname;
        ASSERT_TRUE(made);
        // Dereferencing gives the dynamic type, so a creator registered under the wrong name is
        // caught although the pointer is to the base class.
        EXPECT_TRUE(typeid(*made) == k.type) << k.classname;
        EXPECT_EQ(made->name, std::string("a ") + k.classname);
    }
    // A second registration is refused and keeps the first creators.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RegisterGameMaterials(resources));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("FACTORY ERROR"), std::string::npos);
}

namespace {
class GameMaterialTextures : public materialtest::MaterialsFixture {};
}  // namespace

TEST_F(GameMaterialTextures, TexturesComeFromTheStoreByName) {
    testkit::DebugCapture quiet;  // the missing file's line
    boost::shared_ptr<Texture> yellow = CacheTexel("yellow.pvr", testkit::Rgba(255, 255, 0));
    ASSERT_TRUE(yellow && yellow->loaded);
    Properties missing;
    missing.Set("classname", "Texture");
    missing.Set("filename", "gone.pvr");
    boost::shared_ptr<Texture> gone;
    // Puts a texture in the store whose file could not be loaded. It can be found by name, unlike
    // never.pvr, but still must not count as valid.
    module->GetResourceManager().CreateResource(gone, missing);
    ASSERT_TRUE(gone && !gone->loaded);

    struct Case {
        const char *name;
        bool valid;
    } cases[] = {{"yellow.pvr", true}, {"gone.pvr", false}, {"never.pvr", false}, {"", false}};
    for (const Case &c : cases) {
        Properties p;
        p.Set("diffusemap", c.name);
        auto diffuse = Make<MaterialDiffuse>("MaterialDiffuse", p);
        ASSERT_TRUE(diffuse);
        EXPECT_EQ(diffuse->TextureIsValid(0), c.valid) << c.name;
        if (c.valid) {
            // The material shares the stored texture instead of loading another.
            EXPECT_EQ(diffuse->textures[0], yellow);
        }
    }

    // Without an active module nothing is found.
    gApplication->SetActiveModule(nullptr);
    module = nullptr;
    Properties p;
    p.Set("diffusemap", "yellow.pvr");
    // Constructed directly from its properties, since there is no module left to create it
    // through.
    MaterialGlow glow(p);
    EXPECT_FALSE(glow.TextureIsValid(0));
}
