/*
 * Checks how ModelController turns ticks into an animation position and hands it to a Model. The
 * controller keeps the name, position, speed and looping flag itself, while the model supplies
 * frame counts and draws, so several controllers can share one model. At speed 1 a tick adds half
 * a frame; a looping animation wraps by its frame count, and one that does not loop stops on its
 * last frame and has Tick return true once. FakeModel stands in for real geometry and records the
 * name and frame in force at each draw.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Model.h"
#include "Engine/ModelController.h"
#include "Engine/Properties.h"

namespace {

// A model with named animations of given frame counts that records what it
// was told when it drew.
class FakeModel : public Model {
public:
    explicit FakeModel(Properties &props) : Model(props) {}

    void AddAnimation(const std::string &, const std::string &) override {}
    bool SetAnimation(const std::string &name) override {
        // Taken even when unknown, so that GetFrameCount then answers 0, the case the "nope" test
        // relies on.
        current = name;
        return frames.count(name) != 0;
    }
    bool HasAnimation(const std::string &name) override { return frames.count(name) != 0; }
    void SetAnimationFrame(float frame) override { shown = frame; }
    unsigned int GetAnimationCount() override { return unsigned(frames.size()); }
    unsigned int GetFrameCount() override {
        // Uses find because operator[] would add an unknown name to the map, and HasAnimation
        // would report it from then on.
        std::map<std::string, unsigned int>::const_iterator it = frames.find(current);
        return it == frames.end() ? 0u : it->second;
    }
    void Draw() override { draws.push_back(std::make_pair(current, shown)); }

    std::map<std::string, unsigned int> frames;
    std::string current;
    // A value no valid frame has, so a draw without a preceding SetAnimationFrame shows up in the
    // record.
    float shown = -1.0f;
    std::vector<std::pair<std::string, float> > draws;
};

boost::shared_ptr<FakeModel> MakeModel() {
    Properties props;
    boost::shared_ptr<FakeModel> model(new FakeModel(props));
    model->frames["walk"] = 12;
    model->frames["die"] = 12;
    model->frames["pose"] = 1;
    model->frames["idle"] = 3;
    return model;
}

}  // namespace

TEST(ModelController, LoopingAnimationWrapsByWholeFrameCounts) {
    ModelController c;
    c.SetModel(MakeModel());
    // The start of a looping play is not pinned to one value: any whole frame from 0 to 11 will
    // do, hence the repeated plays.
    for (int i = 0; i < 50; ++i) {
        c.PlayAnimation("walk", true, 1.0f);
        float start = c.GetAnimationPosition();
        EXPECT_EQ(start, float(int(start)));
        EXPECT_GE(start, 0.0f);
        EXPECT_LE(start, 11.0f);
    }
    // From 10.5 the ticks give 11.0 and then 11.5, which is past the last frame and becomes 11.5 -
    // 12 = -0.5. That negative position still has to count as frame 0.
    c.SetAnimationFrame(10.5f);
    struct Step {
        float position;
        unsigned int frame;
    } steps[] = {{11.0f, 11}, {-0.5f, 0}, {0.0f, 0}, {0.5f, 0}, {1.0f, 1}};
    for (const Step &s : steps) {
        EXPECT_FALSE(c.Tick());
        EXPECT_EQ(c.GetAnimationPosition(), s.position);
        EXPECT_EQ(c.GetAnimationFrame(), s.frame);
    }
    EXPECT_FALSE(c.IsAnimationFinished());
    EXPECT_TRUE(c.IsAnimationLooping());
}

TEST(ModelController, NonLoopingAnimationReportsItsEndOnce) {
    ModelController c;
    c.SetModel(MakeModel());
    c.PlayAnimation("die", false, 1.0f);
    EXPECT_EQ(c.GetAnimationPosition(), 0.0f);
    int doneOn = 0;
    // Twelve frames end at position 11, which half a frame per tick reaches on tick 22. The loop
    // runs on to 40 to show that the end is not reported again.
    for (int tick = 1; tick <= 40; ++tick) {
        bool done = c.Tick();
        if (done) {
            EXPECT_EQ(doneOn, 0) << "reported twice";
            doneOn = tick;
        }
        if (tick < 22) {
            EXPECT_FALSE(c.IsAnimationFinished()) << tick;
        }
    }
    EXPECT_EQ(doneOn, 22);
    EXPECT_EQ(c.GetAnimationFrame(), 11u);
    EXPECT_TRUE(c.IsAnimationFinished());
    // Playing it again starts over.
    c.PlayAnimation("die", false, 1.0f);
    EXPECT_EQ(c.GetAnimationFrame(), 0u);
    EXPECT_FALSE(c.IsAnimationFinished());
}

TEST(ModelController, SingleFrameSpeedZeroAndPause) {
    ModelController c;
    c.SetModel(MakeModel());
    c.PlayAnimation("pose", false, 1.0f);
    // With one frame the first position is also the last, so it is finished at once and no tick
    // reports an end.
    EXPECT_TRUE(c.IsAnimationFinished());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(c.Tick());

    c.PlayAnimation("die", false, 0.0f);
    // Speed 0 adds nothing per tick, so the position stays at 3 and the end is never reached.
    c.SetAnimationFrame(3.0f);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(c.Tick());
    EXPECT_EQ(c.GetAnimationFrame(), 3u);

    c.PlayAnimation("die", false, 2.0f);
    c.SetAnimationFrame(4.0f);
    c.PauseAnim();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(c.Tick());
    EXPECT_EQ(c.GetAnimationPosition(), 4.0f);
    c.UnpauseAnim();
    // Speed 2 doubles the half-frame step: 4.0 becomes 5.0, with nothing made up for the paused
    // ticks.
    c.Tick();
    EXPECT_EQ(c.GetAnimationPosition(), 5.0f);
    // The rate is multiplied by the speed still in force: 0.25 * 2 moves 5.0 to 5.5.
    c.SetAnimationRate(0.25f);
    c.Tick();
    EXPECT_EQ(c.GetAnimationPosition(), 5.5f);
}

TEST(ModelController, SetAnimationFrameIsLimitedToTheAnimation) {
    ModelController c;
    c.SetModel(MakeModel());
    c.PlayAnimation("walk", false, 1.0f);
    struct Case {
        float in, position;
        unsigned int frame;
    } cases[] = {{-3.0f, 0.0f, 0}, {40.0f, 11.0f, 11}, {4.7f, 4.7f, 4}, {11.0f, 11.0f, 11}};
    // The position is held between 0 and the last frame, 11, but keeps its fraction; only the
    // frame number is cut down, as 4.7 shows.
    for (const Case &k : cases) {
        c.SetAnimationFrame(k.in);
        EXPECT_EQ(c.GetAnimationPosition(), k.position) << k.in;
        EXPECT_EQ(c.GetAnimationFrame(), k.frame) << k.in;
    }
    // Without a chosen animation the bound is 0.
    ModelController fresh;
    fresh.SetModel(MakeModel());
    fresh.SetAnimationFrame(5.0f);
    EXPECT_EQ(fresh.GetAnimationPosition(), 0.0f);
}

TEST(ModelController, EachControllerDrawsItsOwnAnimationOnASharedModel) {
    boost::shared_ptr<FakeModel> model = MakeModel();
    ModelController a, b;
    a.SetModel(model);
    b.SetModel(model);
    a.PlayAnimation("die", false, 1.0f);
    b.PlayAnimation("walk", false, 1.0f);
    b.SetAnimationFrame(7.0f);
    // Six half-frame steps bring a to 3.0 while b stays at 7.0. Each Draw must set both name and
    // frame on the model, or a would be drawn with whatever the model was last told.
    for (int i = 0; i < 6; ++i) a.Tick();
    a.Draw();
    b.Draw();
    ASSERT_EQ(model->draws.size(), 2u);
    EXPECT_EQ(model->draws[0], std::make_pair(std::string("die"), 3.0f));
    EXPECT_EQ(model->draws[1], std::make_pair(std::string("walk"), 7.0f));

    // Nothing chosen: frame 0 of "idle".
    ModelController idle;
    idle.SetModel(model);
    idle.Draw();
    EXPECT_EQ(model->draws.back(), std::make_pair(std::string("idle"), 0.0f));
}

TEST(ModelController, UnknownAnimationAndNoModelAreHarmless) {
    ModelController none;
    EXPECT_TRUE(none.IsAnimationFinished());
    EXPECT_FALSE(none.Tick());
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.HasAnimation("walk"));
    // The looping flag is stored even though there is no model to play on.
    none.PlayAnimation("walk", true, 1.0f);
    EXPECT_TRUE(none.IsAnimationLooping());
    none.Draw();

    ModelController c;
    boost::shared_ptr<FakeModel> model = MakeModel();
    c.SetModel(model);
    c.PlayAnimation("walk", false, 1.0f);
    c.SetAnimationFrame(5.0f);
    // An unknown name is taken, but the position stays at 5. With no frames to run through, the
    // animation counts as finished and Tick has no end to report.
    c.PlayAnimation("nope", false, 1.0f);
    EXPECT_EQ(c.GetAnimationName(), "nope");
    EXPECT_EQ(c.GetAnimationFrame(), 5u);
    EXPECT_TRUE(c.IsAnimationFinished());
    EXPECT_FALSE(c.Tick());
    EXPECT_TRUE(c.HasAnimation("walk"));
    EXPECT_FALSE(c.HasAnimation("nope"));
    EXPECT_FALSE(c.IsValid());  // the fake model has no material
}

TEST(ModelController, HugeSpeedStillEndsTheTick) {
    ModelController c;
    c.SetModel(MakeModel());
    // One tick adds 1.5e9 frames. Floats of that size lie 128 apart, so taking off 12 at a time
    // would change nothing and a loop doing so would never end.
    c.PlayAnimation("walk", true, 3.0e9f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(c.Tick());
        EXPECT_LE(c.GetAnimationPosition(), 11.0f);
        EXPECT_LT(c.GetAnimationFrame(), 12u);
    }
}
