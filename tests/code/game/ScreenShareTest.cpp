// The test kit's measure of what a player sees of a world object, on
// "level1" as shipped: a zombie set down at chosen places in front of the
// ride's camera shows whole in the open, about half of itself across the
// screen's edge, nothing off the screen, behind the hall's wall or behind
// the eye, and little under a HUD panel laid over it; the crosshair is no
// cover.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "Engine/UIElement.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "kit/KindRow.h"
#include "kit/LevelPlay.h"
#include "kit/ScreenShare.h"

namespace {

// A shipped zombie's body centre lies its height above its feet.
const float kBodyHeight = testkit::KindRowNumber("Zombie", "height");

// Where a zombie is set down: its body centre on the line through a screen
// point, that far from the eye, or (past) as far as a point of that x.
struct Place {
    const char *name;
    float sx, sy;
    float distance;
    float wallX = 0.0f;  // not 0: as far along the line as this x on its side
};

boost::shared_ptr<GameObject> SetDownZombie(TolvaneGame &game, const Place &place) {
    const Camera *camera = game.GetViewCamera();
    Vector3 near, direction;
    if (!camera || !camera->Unproject(Vector2(place.sx, place.sy), near, direction)) return nullptr;
    const Vector3 eye = camera->Position();
    float distance = place.distance;
    // The wall on the side the line goes.
    if (place.wallX != 0.0f) distance = ((direction.x < 0.0f ? -place.wallX : place.wallX) - eye.x) / direction.x;
    const Vector3 body = eye + direction * distance;
    Properties zombie = testkit::KindRow("Zombie");
    zombie.Set("name", std::string("measured_") + place.name);
    zombie.Set<float>("tx", body.x);
    zombie.Set<float>("ty", body.y - kBodyHeight);
    zombie.Set<float>("tz", body.z);
    return game.GetObjectManager().Instance(zombie);
}

struct Measured {
    testkit::ScreenShare share;
    bool done = false;
};

// Plays "level1" to where the ride runs with the HUD up, then sets a zombie
// down at each place in turn and measures it before the next pass; then
// the ammunition panel is laid over the first place and a zombie set down
// farther along the same line.
std::vector<Measured> MeasureAt(const std::vector<Place> &places, Measured &underButton, float &hudCover) {
    std::vector<Measured> measured(places.size());
    size_t at = 0;
    int shown = 0;
    testkit::PlayProbed("level1", 900, [&](int, TolvaneGame &game) {
        Player *player = testkit::ThePlayer(game);
        if (!player || game.GetFrontEnd().GetLevelName() != "level1" || game.GetFrontEnd().GetLoadScreen().enabled ||
            game.GetFrontEnd().GetLetterBox().IsEnabled() || !player->ShouldTestInput())
            return;
        // A few ticks in, with the gun raised in its place.
        if (++shown < 10) return;
        // Nothing else in the hall (the sentry hovers ahead): only the
        // zombie, the gun and the HUD.
        if (at == 0)
            for (const auto &entry : game.GetObjectManager().objects.pairs)
                if (entry.second && entry.second->className != "Weapon") entry.second->DisableDraw();
        if (at < places.size()) {
            boost::shared_ptr<GameObject> zombie = SetDownZombie(game, places[at]);
            if (!zombie) return;
            measured[at].share = testkit::Measure(game, *zombie);
            measured[at].done = true;
            zombie->DisableDraw();
            zombie->DisableTick();
            ++at;
        } else if (at == places.size()) {
            hudCover = testkit::HudCoverShare(game);
            // The ammunition panel moved so that its middle lies on the first place.
            boost::shared_ptr<UIElement> fire;
            if (!game.resources.GetResource("pui_ammo", fire)) return;
            const float w = fire->boundsMax.x - fire->boundsMin.x, h = fire->boundsMax.y - fire->boundsMin.y;
            Properties to;
            to.Set<float>("x", places[0].sx - w / 2);
            to.Set<float>("y", places[0].sy - h / 2);
            fire->RecvMessage("SetPosition", to);
            Place again = places[0];
            again.name = "under_the_panel";
            again.distance = 720.0f;
            boost::shared_ptr<GameObject> zombie = SetDownZombie(game, again);
            if (!zombie) return;
            underButton.share = testkit::Measure(game, *zombie);
            underButton.done = true;
            zombie->DisableDraw();
            ++at;
        }
    });
    return measured;
}

TEST(ScreenShare, CountsWhatOfAZombieShowsOnTheScreenClearOfTheHud) {
    // The aim rests at the screen's middle: the first zombie stands under the crosshair.
    const std::vector<Place> places = {
        {"in_the_open", 240.0f, 160.0f, 360.0f},
        {"across_the_left_edge", 0.0f, 140.0f, 360.0f},
        {"off_the_screen", -160.0f, 140.0f, 360.0f},
        {"behind_the_left_wall", 60.0f, 150.0f, 0.0f, 520.0f},
        {"behind_the_eye", 240.0f, 160.0f, -300.0f},
    };
    Measured underButton;
    float hudCover = 0.0f;
    const std::vector<Measured> measured = MeasureAt(places, underButton, hudCover);
    for (size_t i = 0; i < places.size(); ++i) {
        const testkit::ScreenShare &s = measured[i].share;
        std::printf("%s: %d of %d pixels, %.2f\n", places[i].name, s.visiblePixels, s.unoccludedPixels,
                    double(s.share));
        ASSERT_TRUE(measured[i].done) << places[i].name;
        EXPECT_LE(s.visiblePixels, s.unoccludedPixels) << places[i].name;
    }
    const testkit::ScreenShare &open = measured[0].share, &edge = measured[1].share, &off = measured[2].share,
                               &wall = measured[3].share, &behind = measured[4].share;
    EXPECT_GT(open.visiblePixels, 400);
    EXPECT_GT(open.share, 0.95f);
    EXPECT_GT(edge.share, 0.3f);
    EXPECT_LT(edge.share, 0.7f);
    // What lies off the screen is counted as it would cover there (nearer
    // the edges the lens stretches what it shows).
    EXPECT_GT(edge.unoccludedPixels, edge.visiblePixels * 3 / 2);
    // Of what lies on the screen, in the open and across the edge alike,
    // all shows.
    EXPECT_LT(edge.onScreenPixels, edge.unoccludedPixels);
    EXPECT_GT(edge.screenShare, 0.95f);
    EXPECT_GT(open.screenShare, 0.95f);
    EXPECT_EQ(open.underHudPixels, 0);
    // The HUD's share: all of what stands in front of the world shows in
    // the open; behind a wall nothing stands in front of it to judge.
    EXPECT_GT(open.hudShare, 0.95f);
    EXPECT_GT(edge.hudShare, 0.95f);
    EXPECT_EQ(wall.clearOfWorldPixels, 0);
    EXPECT_EQ(off.visiblePixels, 0);
    EXPECT_GT(off.unoccludedPixels, open.unoccludedPixels);
    EXPECT_EQ(wall.visiblePixels, 0);
    EXPECT_GT(wall.unoccludedPixels, 0);
    EXPECT_EQ(behind.visiblePixels, 0);
    EXPECT_EQ(behind.share, 0.0f);

    ASSERT_TRUE(underButton.done);
    std::printf("under the ammunition panel: %d of %d pixels, %.2f; the HUD covers %.3f of the screen\n",
                underButton.share.visiblePixels, underButton.share.unoccludedPixels, double(underButton.share.share),
                double(hudCover));
    EXPECT_GT(underButton.share.unoccludedPixels, 0);
    EXPECT_LT(underButton.share.share, 0.2f);
    EXPECT_LT(underButton.share.screenShare, 0.2f);
    EXPECT_LT(underButton.share.hudShare, 0.2f);
    EXPECT_GT(underButton.share.underHudPixels, underButton.share.onScreenPixels / 2);
    EXPECT_GT(hudCover, 0.03f);
    EXPECT_LT(hudCover, 0.3f);
}

}  // namespace
