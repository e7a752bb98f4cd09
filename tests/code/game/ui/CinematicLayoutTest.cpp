#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/pointer_cast.hpp>
#include <cstdlib>
#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <string>

#include "Engine/ResourceManager.h"
#include "Engine/UIElement.h"
#include "Engine/UITextBox.h"
#include "Game/ScriptUtil.h"
#include "code/game/ui/LetterBox.h"
#include "kit/ScriptSources.h"
#include "sdk/Framework/Engine/WidgetKit.h"

using namespace widgetkit;

namespace {

// The sample content's letterbox controls, built from their script tables
// the way a level caches them: the letterbox finds them, shows them and the
// skip button skips.
TEST(CinematicLayoutTest, TheSampleControlsWorkWithTheLetterBox) {
    WidgetWorld world;
    world.Listen("SkipCinematic");
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    luabind::open(L);
    const std::string file = testkit::ScriptSourcePath("CinematicLayout");
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(luaL_dofile(L, file.c_str()), 0) << lua_tostring(L, -1);

    const char *data = std::getenv("TOLVANE_DATA");
    ASSERT_TRUE(data);
    luabind::object materials = luabind::globals(L)["CinematicMaterials"];
    int count = 0;
    for (luabind::iterator it(materials), end; it != end; ++it, ++count) {
        Properties bag;
        ScriptUtil::PropertiesFromTable(bag, *it);
        std::string texture;
        ASSERT_TRUE(bag.Get("diffusemap", texture));
        struct stat st;
        EXPECT_EQ(stat((std::string(data) + "/" + texture).c_str(), &st), 0) << texture << " is not built";
    }
    // The skip button's picture; the tap prompt is words.
    EXPECT_EQ(count, 1);

    luabind::object widgets = luabind::globals(L)["CinematicWidgets"];
    for (luabind::iterator it(widgets), end; it != end; ++it) {
        Properties bag;
        ScriptUtil::PropertiesFromTable(bag, *it);
        std::string kind;
        ASSERT_TRUE(bag.Get("classname", kind));
        boost::shared_ptr<UIElement> made;
        ASSERT_TRUE(world.Resources().CreateResource(made, bag));
        // Hidden until the letterbox shows them; a text box shows once it
        // holds its text, but the letterbox draws neither while it is off.
        if (!boost::dynamic_pointer_cast<UITextBox>(made)) {
            EXPECT_FALSE(made->visible) << made->name;
        }
    }
    {
        LetterBox box;
        box.Initialize();
        boost::shared_ptr<UIElement> skip = box.skipButton.lock(), tap = box.tapPrompt.lock();
        ASSERT_TRUE(skip);
        ASSERT_TRUE(tap);
        box.StartMoveIn(1.0f / 30.0f, false, true);
        EXPECT_TRUE(skip->visible);
        EXPECT_TRUE(tap->visible);
        // The prompt is words that say what a click does (a text key of
        // the string table), not a picture of a bare word.
        boost::shared_ptr<UITextBox> words = boost::dynamic_pointer_cast<UITextBox>(tap);
        ASSERT_TRUE(words);
        EXPECT_EQ(words->GetText(), "CINEMATIC_CLICK");
        // Both lie on the bars, inside the screen.
        for (const UIElement *e : {skip.get(), tap.get()}) {
            const bool onTop = e->boundsMax.y <= 48.0f, onBottom = e->boundsMin.y >= 272.0f;
            EXPECT_TRUE(onTop || onBottom) << e->name;
            EXPECT_GE(e->boundsMin.x, 0.0f);
            EXPECT_LE(e->boundsMax.x, 480.0f);
        }
        const Vector2 centre((skip->boundsMin.x + skip->boundsMax.x) / 2, (skip->boundsMin.y + skip->boundsMax.y) / 2);
        world.Log().clear();
        EV_ClickStart down;
        down.clicks.push_back(At(centre.x, centre.y, kTouchPhaseBegan));
        gApplication->OSEvent(down);
        EV_ClickEnd up;
        up.clicks.push_back(At(centre.x, centre.y, kTouchPhaseEnded));
        gApplication->OSEvent(up);
        EXPECT_EQ(std::count(world.Log().begin(), world.Log().end(), "SkipCinematic=0"), 1);
    }
    world.Resources().widgets.objects.Clear();
    lua_close(L);
}

}  // namespace
