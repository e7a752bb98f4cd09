#include "Engine/UIElement.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "Engine/Material.h"
#include "Engine/Texture.h"
#include "kit/GfxKit.h"
#include "kit/GlDraw.h"
#include "kit/MemoryFiles.h"
#include "Target/desktop/PvrTexture.h"
#include "kit/PvrWriter.h"
#include "kit/DebugCapture.h"
#include "kit/GlKit.h"

namespace {

typedef boost::shared_ptr<UIElement> Widget;

Widget Make(float x, float y, float w, float h, std::initializer_list<std::pair<const char *, float>> extra = {}) {
    Properties props;
    props.Set("x", x);
    props.Set("y", y);
    props.Set("w", w);
    props.Set("h", h);
    for (const auto &kv : extra) props.Set(kv.first, kv.second);
    return boost::make_shared<UIElement>(props);
}

Properties Bag(std::initializer_list<std::pair<const char *, float>> values) {
    Properties props;
    for (const auto &kv : values) props.Set(kv.first, kv.second);
    return props;
}

TEST(UIElementTest, ScaleSizesButDoesNotMove) {
    Widget e = Make(10, 0, 50, 20, {{"scale", 2.0f}});
    EXPECT_EQ(e->w, 100.0f);
    EXPECT_EQ(e->h, 40.0f);
    EXPECT_EQ(e->boundsMin.x, 10.0f);
    EXPECT_EQ(e->boundsMax.x, 110.0f);
}

TEST(UIElementTest, ChildrenSitInsideTheirParentAndJoinOnce) {
    Widget parent = Make(100, 50, 200, 100);
    Widget child = Make(5, 6, 10, 10);
    Widget grandchild = Make(1, 1, 2, 2);
    ASSERT_TRUE(child->AddChild(grandchild));  // grandchild now at (6, 7)
    ASSERT_TRUE(parent->AddChild(child));
    EXPECT_EQ(child->boundsMin.x, 105.0f);
    EXPECT_EQ(child->boundsMin.y, 56.0f);
    EXPECT_EQ(child->boundsMax.x, 115.0f);
    EXPECT_EQ(grandchild->boundsMin.x, 106.0f);
    EXPECT_EQ(grandchild->boundsMin.y, 57.0f);
    EXPECT_FALSE(parent->AddChild(child));
    EXPECT_EQ(child->boundsMin.x, 105.0f);
    EXPECT_EQ(parent->children.size(), 1u);
    EXPECT_TRUE(parent->RemoveChild(child));
    EXPECT_FALSE(parent->RemoveChild(child));
}

TEST(UIElementTest, AWidgetCannotBecomeItsOwnAncestor) {
    Widget a = Make(0, 0, 10, 10), b = Make(0, 0, 10, 10), c = Make(0, 0, 10, 10);
    EXPECT_FALSE(a->AddChild(a));
    ASSERT_TRUE(a->AddChild(b));
    ASSERT_TRUE(b->AddChild(c));
    EXPECT_FALSE(b->AddChild(a));
    EXPECT_FALSE(c->AddChild(a));
    EXPECT_FALSE(c->AddChild(b));
    EXPECT_TRUE(c->children.empty());
    a->Tick();  // ends: no cycle
    EXPECT_FALSE(a->AddChild(Widget()));
}

TEST(UIElementTest, ThePulseSwingsTheColourTwiceASecond) {
    Widget e = Make(0, 0, 10, 10, {{"voob", 1.0f}, {"r", 0.8f}, {"voob_scale", 0.5f}});
    // "voob" is a bool key; a float is the wrong type and keeps the default.
    EXPECT_FALSE(e->voobEnabled);
    Properties props = Bag({{"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}, {"r", 0.8f}, {"voob_scale", 0.5f}});
    props.Set("voob", true);
    e = boost::make_shared<UIElement>(props);
    ASSERT_TRUE(e->voobEnabled);
    float lo = 2, hi = -2;
    for (int i = 0; i < 30; ++i) {
        e->Tick();
        lo = std::min(lo, e->color[0]);
        hi = std::max(hi, e->color[0]);
        // A whole cycle every half second: back at the base colour.
        if (i == 14 || i == 29) {
            EXPECT_NEAR(e->color[0], 0.8f, 1e-5f) << i;
        }
    }
    EXPECT_NEAR(lo, 0.3f, 0.01f);  // the ticks miss the exact trough
    EXPECT_EQ(hi, 1.0f);
    // SetColor holds only until the next normal tick; its alpha stays.
    e->SetColor(0.1f, 0.1f, 0.1f, 0.4f, false);
    e->Tick();
    EXPECT_NE(e->color[0], 0.1f);
    EXPECT_EQ(e->color[3], 0.4f);
}

TEST(UIElementTest, FadesRunTheirCourse) {
    struct Case {
        float time, delay;
        int completeTick;  // the tick on which the level reaches 1
    };
    const Case cases[] = {{1, 0, 30}, {2, 0, 61}, {0, 0, 1}, {1, 1, 60}, {-3, 0, 1}};
    for (const Case &c : cases) {
        Widget e = Make(0, 0, 10, 10, {{"a", 0.7f}});
        Widget child = Make(0, 0, 5, 5);
        e->AddChild(child);
        Properties fade = Bag({{"time", c.time}, {"delay", c.delay}});
        e->RecvMessage("FadeIn", fade);
        int tick = 0;
        while (e->state == UIElement::kStateFading && tick < 500) {
            e->Tick();
            ++tick;
            if (tick == 1) {
                EXPECT_EQ(child->color[3], e->fadeLevel);
            }
            if (c.delay > 0 && tick <= 30) {
                EXPECT_EQ(e->fadeLevel, 0.0f) << tick;
            }
        }
        EXPECT_EQ(tick, c.completeTick) << c.time << " " << c.delay;
        EXPECT_EQ(e->color[3], 1.0f);
        EXPECT_EQ(child->color[3], 1.0f);
    }
}

TEST(UIElementTest, FadeOutHidesAndShowKeepsTheAlpha) {
    Widget e = Make(0, 0, 10, 10);
    Widget child = Make(0, 0, 5, 5);
    e->AddChild(child);
    Properties fast = Bag({{"time", 0.1f}});
    e->RecvMessage("FadeOut", fast);
    for (int i = 0; i < 10; ++i) e->Tick();
    EXPECT_FALSE(e->visible);
    EXPECT_EQ(e->color[3], 0.0f);
    EXPECT_EQ(child->color[3], 0.0f);
    Properties none;
    e->RecvMessage("Show", none);
    EXPECT_TRUE(e->visible);
    EXPECT_EQ(e->color[3], 0.0f);

    // Hide during a fade freezes it; Show resumes it.
    Properties slow = Bag({{"time", 1.0f}});
    e->RecvMessage("FadeIn", slow);
    e->Tick();
    const float level = e->fadeLevel;
    e->RecvMessage("Hide", none);
    for (int i = 0; i < 5; ++i) e->Tick();
    EXPECT_EQ(e->fadeLevel, level);
    EXPECT_EQ(e->state, UIElement::kStateFading);
    e->RecvMessage("Show", none);
    e->Tick();
    EXPECT_GT(e->fadeLevel, level);
}

TEST(UIElementTest, SetPositionAndDimReachTheSubtree) {
    testkit::DebugCapture capture;
    Widget e = Make(10, 0, 10, 10);
    Widget child = Make(1, 1, 2, 2);
    e->AddChild(child);
    Properties move = Bag({{"x", 40}, {"y", 0}});
    e->RecvMessage("SetPosition", move);
    EXPECT_EQ(e->boundsMin.x, 40.0f);
    EXPECT_EQ(child->boundsMin.x, 41.0f);

    child->SetPressedState(true);
    Properties dim;
    dim.Set("dimmed", true);
    e->RecvMessage("Dim", dim);
    EXPECT_TRUE(e->dimmed);
    EXPECT_TRUE(child->dimmed);
    EXPECT_EQ(child->state, UIElement::kStateNormal);
    EXPECT_TRUE(capture.Errors().empty());
    Properties missing;
    e->RecvMessage("Dim", missing);
    EXPECT_FALSE(e->dimmed);
    EXPECT_NE(capture.Errors().find("ERROR: Missing required property 'dimmed'"), std::string::npos);
}

// A widget that counts its ticks and runs an action on its first one.
class Ticker : public UIElement {
public:
    explicit Ticker(Properties &props) : UIElement(props) {}
    void Tick() override {
        ++ticks;
        if (onTick) {
            std::function<void()> once;
            once.swap(onTick);
            once();
        }
        UIElement::Tick();
    }
    int ticks = 0;
    std::function<void()> onTick;
};

boost::shared_ptr<Ticker> MakeTicker() {
    Properties props;
    props.Set("x", 0.0f);
    props.Set("y", 0.0f);
    props.Set("w", 10.0f);
    props.Set("h", 10.0f);
    return boost::make_shared<Ticker>(props);
}

// A tick walks the children the list held when it began, however a child's
// tick changes the list: removed ones (even the only owner's last reference)
// finish their tick, added ones start with the next.
TEST(UIElementTest, ChildrenAddedOrRemovedDuringATickAreWalkedSafely) {
    Widget parent = Make(0, 0, 100, 100);
    boost::shared_ptr<Ticker> a = MakeTicker(), b = MakeTicker(), c = MakeTicker(), added = MakeTicker();
    for (auto t : {a, b, c}) parent->AddChild(t);
    boost::weak_ptr<Ticker> weakB = b;
    UIElement *raw = parent.get();
    // a removes itself and b (whose last owner is the list), and adds a child.
    a->onTick = [raw, a, b, added]() mutable {
        raw->RemoveChild(a);
        raw->RemoveChild(b);
        raw->AddChild(added);
        a.reset();
        b.reset();
    };
    b.reset();
    parent->Tick();
    EXPECT_EQ(a->ticks, 1);
    EXPECT_TRUE(weakB.expired());  // ticked once, then released with the walk
    EXPECT_EQ(c->ticks, 1);
    EXPECT_EQ(added->ticks, 0);
    ASSERT_EQ(parent->children.size(), 2u);

    parent->Tick();
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(c->ticks, 2);
    EXPECT_EQ(added->ticks, 1);

    // A nested change: a grandchild's tick empties its grandparent's list.
    boost::shared_ptr<Ticker> inner = MakeTicker();
    c->AddChild(inner);
    inner->onTick = [raw]() {
        while (!raw->children.empty()) raw->RemoveChild(raw->children.back());
    };
    parent->Tick();
    EXPECT_EQ(c->ticks, 3);
    EXPECT_EQ(added->ticks, 2);  // after c in the list: still ticked this time
    EXPECT_EQ(inner->ticks, 1);
    EXPECT_TRUE(parent->children.empty());
    parent->Tick();
    EXPECT_EQ(c->ticks, 3);
}

// A child whose last owner is the list, removing itself in its own tick,
// finishes that tick (its own children included) and goes with the walk.
TEST(UIElementTest, AChildRemovingItselfFinishesItsTick) {
    Widget parent = Make(0, 0, 100, 100);
    boost::shared_ptr<Ticker> self = MakeTicker(), inner = MakeTicker(), after = MakeTicker();
    self->AddChild(inner);
    parent->AddChild(self);
    parent->AddChild(after);
    boost::weak_ptr<Ticker> weakSelf = self;
    UIElement *raw = parent.get();
    self->onTick = [raw, weakSelf]() { raw->RemoveChild(weakSelf.lock()); };
    self.reset();
    parent->Tick();
    EXPECT_EQ(inner->ticks, 1);
    EXPECT_EQ(after->ticks, 1);
    EXPECT_TRUE(weakSelf.expired());
    ASSERT_EQ(parent->children.size(), 1u);
    EXPECT_EQ(parent->children.front(), after);
}

// Screen points over a black surface, blending on, no depth test or culling.
class UIElementDrawTest : public testkit::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (HasFatalFailure()) return;
        ClearForScreenPoints(0, 0, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    boost::shared_ptr<Material> Colour() {
        Properties props;
        return boost::make_shared<Material>(props);
    }
    uint32_t ScreenPixel(int x, int y) const { return PixelAt(x, mHeight - 1 - y); }
};

TEST_F(UIElementDrawTest, ATreeDrawsWithOffsetsDimAndFade) {
    Properties none;
    Widget parent = Make(10, 10, 40, 40, {{"r", 1}, {"g", 0}, {"b", 0}});
    Widget dimmedChild = Make(50, 0, 20, 20, {{"r", 0}, {"g", 1}, {"b", 0}});
    Widget fadedChild = Make(0, 50, 20, 20, {{"r", 0}, {"g", 0}, {"b", 1}});
    Widget hidden = Make(100, 0, 20, 20);
    for (Widget w : {parent, dimmedChild, fadedChild, hidden}) {
        w->Initialize(none);
        w->material = Colour();
    }
    parent->AddChild(dimmedChild);
    parent->AddChild(fadedChild);
    parent->AddChild(hidden);
    dimmedChild->Dim(true);
    Properties half = Bag({{"time", 1.0f}});
    fadedChild->RecvMessage("FadeIn", half);
    for (int i = 0; i < 15; ++i) fadedChild->Tick();  // half way
    hidden->SetVisible(false);
    parent->Draw();

    using testkit::NearColour;
    using testkit::Rgba;
    EXPECT_TRUE(NearColour(ScreenPixel(30, 30), Rgba(255, 0, 0))) << std::hex << ScreenPixel(30, 30);
    EXPECT_TRUE(NearColour(ScreenPixel(70, 20), Rgba(128, 128, 128))) << std::hex << ScreenPixel(70, 20);
    EXPECT_TRUE(NearColour(ScreenPixel(20, 70), Rgba(0, 0, 128), 12)) << std::hex << ScreenPixel(20, 70);
    EXPECT_TRUE(NearColour(ScreenPixel(120, 20), Rgba(0, 0, 0))) << std::hex << ScreenPixel(120, 20);
    EXPECT_TRUE(NearColour(ScreenPixel(5, 5), Rgba(0, 0, 0)));
}

// A texture red in its left half and green in its right: the quad's texture
// coordinates, the child's offset and the dim all show in the frame.
class UIElementTextureTest : public testkit::GfxFixture {};

TEST_F(UIElementTextureTest, ATexturedTreeShowsItsHalvesWithTheChildOffsetAndDimmed) {
    using namespace testkit;
    MemoryFiles files;
    boost::shared_ptr<Material> material = HalvesMaterial(files);
    ASSERT_TRUE(material);
    Properties none;
    OrthoPixels(320, 480);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    Widget parent = Make(20, 20, 80, 80);
    Widget child = Make(100, 0, 80, 80);
    for (Widget w : {parent, child}) {
        w->Initialize(none);
        w->material = material;
    }
    parent->AddChild(child);
    child->Dim(true);
    parent->Draw();
    glFinish();
    EXPECT_TRUE(NearColour(FramePixel(40, 60), Rgba(255, 0, 0))) << std::hex << FramePixel(40, 60);
    EXPECT_TRUE(NearColour(FramePixel(80, 60), Rgba(0, 255, 0))) << std::hex << FramePixel(80, 60);
    EXPECT_TRUE(NearColour(FramePixel(140, 60), Rgba(128, 0, 0))) << std::hex << FramePixel(140, 60);
    EXPECT_TRUE(NearColour(FramePixel(180, 60), Rgba(0, 128, 0))) << std::hex << FramePixel(180, 60);
    EXPECT_TRUE(NearColour(FramePixel(210, 60), Rgba(0, 0, 0)));
}


// Counts the draws it makes.
class CountingMaterial : public Material {
public:
    explicit CountingMaterial(Properties &props) : Material(props) {}
    void Begin() override {
        ++begins;
        Material::Begin();
    }
    int begins = 0;
};

// Consecutive quads of one material in one colour go in one draw, and the
// frame is exactly the one the quads drawn one by one give: the order holds
// where runs of different materials and colours overlap under blending.
TEST_F(UIElementDrawTest, QuadRunsDrawInOneGoAndKeepTheOrder) {
    Properties none;
    auto first = boost::make_shared<CountingMaterial>(none);
    auto second = boost::make_shared<CountingMaterial>(none);

    // root (first) > [a (first), b (first) > [c (first)], d (second), e (first, other colour), f (first)]
    Widget root = Make(10, 10, 200, 100, {{"r", 1}, {"g", 0}, {"b", 0}, {"a", 0.5f}});
    Widget a = Make(20, 20, 60, 60, {{"r", 1}, {"g", 0}, {"b", 0}, {"a", 0.5f}});
    Widget b = Make(50, 30, 60, 60, {{"r", 1}, {"g", 0}, {"b", 0}, {"a", 0.5f}});
    Widget c = Make(10, 10, 30, 30, {{"r", 1}, {"g", 0}, {"b", 0}, {"a", 0.5f}});
    Widget d = Make(40, 40, 60, 60, {{"r", 0}, {"g", 1}, {"b", 0}, {"a", 0.5f}});
    Widget e = Make(70, 20, 60, 60, {{"r", 0}, {"g", 0}, {"b", 1}, {"a", 0.5f}});
    Widget f = Make(90, 40, 60, 60, {{"r", 0}, {"g", 0}, {"b", 1}, {"a", 0.5f}});
    for (Widget w : {root, a, b, c, d, e, f}) {
        w->Initialize(none);
        w->material = first;
    }
    d->material = second;
    b->AddChild(c);
    for (Widget w : {a, b, d, e, f}) root->AddChild(w);
    b->jiggleOffset.x = 3.0f;

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    root->Draw();
    EXPECT_EQ(first->begins, 2);  // root, a, b, c; then e and f
    EXPECT_EQ(second->begins, 1);
    std::vector<uint32_t> runs;
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 3) runs.push_back(ScreenPixel(x, y));

    // The same quads one by one, each at its place.
    glClear(GL_COLOR_BUFFER_BIT);
    struct One {
        Widget w;
        float dx, dy;
    } order[] = {{root, 0, 0}, {a, 10, 10}, {b, 10 + 3, 10}, {c, 10 + 3 + 50, 10 + 30},
                 {d, 10, 10}, {e, 10, 10}, {f, 10, 10}};
    for (const One &one : order) {
        glPushMatrix();
        glTranslatef(one.dx + one.w->x, one.dy + one.w->y, 0);
        std::copy(one.w->color, one.w->color + 4, one.w->material->color);
        one.w->DrawQuad();
        glPopMatrix();
    }
    std::vector<uint32_t> single;
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 3) single.push_back(ScreenPixel(x, y));
    ASSERT_EQ(runs.size(), single.size());
    size_t differing = 0;
    for (size_t i = 0; i < runs.size(); ++i) differing += !testkit::NearColour(runs[i], single[i], 2);
    EXPECT_EQ(differing, 0u);
    // Something was drawn where the runs overlap.
    EXPECT_FALSE(testkit::NearColour(ScreenPixel(75, 55), testkit::Rgba(0, 0, 0)));
}

}  // namespace
