/*
 * Checks how the resource manager makes, stores, hands back and drops materials, models, textures,
 * widgets and fonts. The fixture puts a logging double in gGfx and builds a new ApplicationModule
 * for every test, so stores and factories start fresh; rm() reaches the manager through that
 * module. Most resources come from Make, which fills a property bag, goes through CreateResource
 * and stamps a level tag that GarbageCollect later compares. Ownership is watched with weak
 * pointers: once a test keeps no strong reference, expired() tells whether the store has let go.
 * Printed text is compared exactly, so silent paths are checked as well as noisy ones.
 */
#include "Engine/ResourceManager.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <type_traits>
#include <vector>

#include <cstdio>

#include "Engine/ApplicationModule.h"
#include "Engine/MadeRecord.h"
#include "Engine/Material.h"
#include "Engine/MaterialBlank.h"
#include "Engine/Model.h"
#include "Engine/Texture.h"
#include "Engine/UIElement.h"
#include "Engine/UIFontElement.h"
#include "EngineKit.h"
#include "kit/DebugCapture.h"

namespace {

// A model that holds a material, as real models do.
class HoldingModel : public Model {
public:
    explicit HoldingModel(Properties &props) : Model(props) {}
    // A strong reference: it keeps the material alive after the material store has dropped its
    // own.
    boost::shared_ptr<Material> held;
};

// Hands the object back as its base type, the shape the model factory stores its creators in.
boost::shared_ptr<Model> NewHoldingModel(Properties &props) { return boost::shared_ptr<Model>(new HoldingModel(props)); }

// Counts Initialize calls.
class CountingWidget : public UIElement {
public:
    explicit CountingWidget(Properties &props) : UIElement(props) {}
    // The base Initialize is not called, so the rectangle in the properties plays no part for this
    // widget.
    void Initialize(Properties &props) override {
        ++initializeCalls;
        props.Get<std::string>("note", note);
    }
    int initializeCalls = 0;
    std::string note;
};

boost::shared_ptr<UIElement> NewCountingWidget(Properties &props) {
    return boost::shared_ptr<UIElement>(new CountingWidget(props));
}

// A creator that is found but yields an empty pointer. It drives the failure path that lies behind
// a successful factory lookup, as opposed to an unknown class name.
boost::shared_ptr<Material> NewNothing(Properties &) { return boost::shared_ptr<Material>(); }

// The key is a parameter because textures are stored under "filename" while the other kinds are
// stored under "name".
Properties Bag(const char *className, const char *key, const char *name) {
    Properties props;
    props.Set("classname", className);
    props.Set(key, name);
    // Widgets need their rectangle; the other kinds ignore it.
    for (const char *side : {"x", "y", "w", "h"}) props.Set<float>(side, 1.0f);
    return props;
}

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can put back whatever was installed before the test.
        mSavedGfx = gGfx;
        // Goes in before the module is built, so that graphics calls made while the module starts
        // up already reach the double.
        gGfx.reset(new doubles::LoggingGfx(log));
        module.reset(new ApplicationModule);
        // The factories belong to this module's manager, so these registrations have to be
        // repeated for each new module.
        rm().models.factory.Register("HoldingModel", &NewHoldingModel);
        rm().widgets.factory.Register("CountingWidget", &NewCountingWidget);
    }
    void TearDown() override {
        // The module goes first, while the double is still in gGfx: resources destroyed with their
        // stores may still need the graphics module. Where a test has already reset the module,
        // this does nothing.
        module.reset();
        gGfx = mSavedGfx;
    }

    // Looks the manager up through the module on each call, so it must not be used once a test has
    // reset the module.
    ResourceManager &rm() { return module->GetResourceManager(); }

    // Expects a real creation: CreateResource also returns false for a name that is already
    // stored, so every call within a test needs a new name for its kind. The result is a strong
    // reference. Assigned to a weak_ptr, it dies at the end of the statement and leaves the store
    // as the owner.
    template <class T>
    boost::shared_ptr<T> Make(const char *className, const char *key, const char *name, unsigned int tag) {
        Properties props = Bag(className, key, name);
        // Widgets need a rectangle.
        if (std::is_same<T, UIElement>::value)
            for (const char *k : {"x", "y", "w", "h"}) props.Set(k, 0.0f);
        boost::shared_ptr<T> out;
        EXPECT_TRUE(rm().CreateResource(out, props)) << className << " " << name;
        // EXPECT_TRUE does not stop the test, so an empty result has to be guarded before the tag
        // is written. The tag is set after creation and is not part of the properties.
        if (out) out->levelTag = tag;
        return out;
    }

    testkit::DebugCapture capture;
    doubles::Log log;
    boost::shared_ptr<ApplicationModule> module;

private:
    boost::shared_ptr<SystemModuleGfx> mSavedGfx;
};

TEST_F(ResourceManagerTest, AFreshModuleHoldsTheDefaultBlankMaterial) {
    boost::shared_ptr<Material> material;
    ASSERT_TRUE(module->GetResource("default", material));
    EXPECT_TRUE(dynamic_cast<MaterialBlank *>(material.get()) != nullptr);
    // Tag 0 matters later: a collection for any other tag takes the default material along.
    EXPECT_EQ(material->levelTag, 0u);
    // A stored resource points back at the store that holds it; the collection test shows the
    // pointer cleared once the resource has left.
    EXPECT_EQ(material->manager, &rm().materials);
}

TEST_F(ResourceManagerTest, AStoredNameHandsBackTheOriginalUntouched) {
    Properties first = Bag("MaterialBlank", "name", "m");
    first.Set("r", 0.5f);
    boost::shared_ptr<Material> a;
    ASSERT_TRUE(rm().CreateResource(a, first));
    // 0.5 and 0.25 are exact in binary floating point, so plain equality is enough here.
    ASSERT_EQ(a->color[0], 0.5f);
    // A value other than the starting 0, so that a reset by the second request would show.
    a->levelTag = 3;

    // Another class and another colour: neither is looked at.
    Properties second = Bag("NoSuchMaterial", "name", "m");
    second.Set("r", 0.25f);
    boost::shared_ptr<Material> b;
    // False means that nothing was made, not that the result is empty: b still receives the stored
    // material.
    EXPECT_FALSE(rm().CreateResource(b, second));
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->color[0], 0.5f);
    EXPECT_EQ(b->levelTag, 3u);
    // The unknown class NoSuchMaterial causes no failure message, which shows that the stored name
    // is found before the class is considered.
    EXPECT_EQ(capture.Prints(), "");

    // A widget handed back is not initialised again.
    Properties w1 = Bag("CountingWidget", "name", "w");
    w1.Set("note", "first");
    boost::shared_ptr<UIElement> w;
    ASSERT_TRUE(rm().CreateResource(w, w1));
    Properties w2 = Bag("CountingWidget", "name", "w");
    w2.Set("note", "second");
    boost::shared_ptr<UIElement> again;
    EXPECT_FALSE(rm().CreateResource(again, w2));
    EXPECT_EQ(again, w);
    // The static cast is sound because the fixture registered this class name with a creator that
    // builds a CountingWidget.
    CountingWidget *counting = static_cast<CountingWidget *>(w.get());
    EXPECT_EQ(counting->initializeCalls, 1);
    EXPECT_EQ(counting->note, "first");
}

TEST_F(ResourceManagerTest, TexturesAreKeptUnderTheirFileName) {
    Properties props = Bag("Texture", "filename", "rock.pvr");
    // Both keys are present, so the two lookups below show which one the texture store uses.
    props.Set("name", "ignored");
    boost::shared_ptr<Texture> texture;
    ASSERT_TRUE(rm().CreateResource(texture, props));

    boost::shared_ptr<Texture> found;
    EXPECT_TRUE(rm().GetResource("rock.pvr", found));
    EXPECT_EQ(found, texture);
    EXPECT_FALSE(rm().GetResource("ignored", found));

    // FreeTexture reports true when the texture is really gone, so both strong references have to
    // be dropped first.
    texture.reset();
    found.reset();
    EXPECT_TRUE(rm().FreeTexture("rock.pvr"));
}

TEST_F(ResourceManagerTest, FontsAreMadeByTheScriptName) {
    boost::shared_ptr<UIFontElement> font;
    // The factory knows fonts as "UIFont"; the C++ class name, tried below, is unknown to it.
    Properties good = Bag("UIFont", "name", "small");
    EXPECT_TRUE(rm().CreateResource(font, good));
    EXPECT_TRUE(font);

    // Empties the captured standard output, so that the comparison below sees the factory's
    // message alone.
    capture.TakeOut();
    Properties bad = Bag("UIFontElement", "name", "large");
    boost::shared_ptr<UIFontElement> none;
    EXPECT_FALSE(rm().CreateResource(none, bad));
    // Pushes out what stdio still buffers before the captured output is read.
    fflush(stdout);
    EXPECT_EQ(capture.TakeOut(), "FACTORY ERROR:\tUnknown name during Instance\n");
    EXPECT_FALSE(none);
    EXPECT_EQ(capture.Prints(), "Resource failed to create: UIFontElement (large)\n");
}

TEST_F(ResourceManagerTest, FailedCreationLeavesOutEmptyAndStoresNothing) {
    rm().materials.factory.Register("Nothing", &NewNothing);
    // Starts out filled, so that finding it empty afterwards proves that CreateResource cleared
    // it.
    boost::shared_ptr<Material> out = rm().materials.Get("default");
    Properties props = Bag("Nothing", "name", "ghost");
    EXPECT_FALSE(rm().CreateResource(out, props));
    EXPECT_FALSE(out);
    EXPECT_FALSE(rm().GetResource("ghost", out));
    EXPECT_EQ(capture.Prints(), "Resource failed to create: Nothing (ghost)\n");

    // No class at all: the name prints empty in the same line.
    capture.Clear();
    Properties bare;
    capture.TakeOut();
    EXPECT_FALSE(rm().CreateResource(out, bare));
    fflush(stdout);
    // Throws away the factory's own message; this part of the test compares the manager's line,
    // where the missing class leaves two spaces in a row.
    capture.TakeOut();
    EXPECT_EQ(capture.Prints(), "Resource failed to create:  ()\n");
}

// What is made is noted by its kind and class; a name handed back from the
// store and a creation that fails note nothing.
TEST_F(ResourceManagerTest, EachResourceMadeNotesItsClassUnderItsKind) {
    // The record is shared and not tied to the fixture, and SetUp has already built a module with
    // its default material. Clearing it here leaves just what the calls below add.
    MadeRecord::Forget();
    Make<Material>("MaterialBlank", "name", "m", 0);
    Make<Model>("HoldingModel", "name", "figure", 0);
    Make<Texture>("Texture", "filename", "rock.pvr", 0);
    Make<UIElement>("CountingWidget", "name", "w", 0);
    Make<UIFontElement>("UIFont", "name", "f", 0);
    boost::shared_ptr<Material> again;
    Properties stored = Bag("NoSuchMaterial", "name", "m");
    // Served from the store under the name "m", so NoSuchMaterial must not turn up in the record.
    EXPECT_FALSE(rm().CreateResource(again, stored));
    rm().materials.factory.Register("Nothing", &NewNothing);
    Properties failing = Bag("Nothing", "name", "ghost");
    EXPECT_FALSE(rm().CreateResource(again, failing));
    typedef std::set<std::string> Names;
    // Classes appear under the name used in the request, hence "UIFont" and not the C++ type. The
    // whole map is compared, so an extra kind or class fails the test as surely as a missing one.
    const std::map<std::string, Names> expected = {{"material", Names{"MaterialBlank"}},
                                                   {"model", Names{"HoldingModel"}},
                                                   {"texture", Names{"Texture"}},
                                                   {"widget", Names{"CountingWidget"}},
                                                   {"font", Names{"UIFont"}}};
    EXPECT_EQ(MadeRecord::Made(), expected);
    // Leaves the shared record empty for whatever test runs next.
    MadeRecord::Forget();
    EXPECT_TRUE(MadeRecord::Made().empty());
}

TEST_F(ResourceManagerTest, GarbageCollectDropsExactlyTheOtherTagsOfEveryKind) {
    // The strong pointer from Make is a temporary, so after each of these statements the store is
    // the owner and expired() shows whether it let go.
    boost::weak_ptr<Material> oldMaterial = Make<Material>("MaterialBlank", "name", "oldM", 4);
    boost::weak_ptr<Material> newMaterial = Make<Material>("MaterialBlank", "name", "newM", 5);
    boost::weak_ptr<Model> oldModel = Make<Model>("HoldingModel", "name", "oldModel", 4);
    boost::weak_ptr<Model> newModel = Make<Model>("HoldingModel", "name", "newModel", 5);
    boost::weak_ptr<Texture> oldTexture = Make<Texture>("Texture", "filename", "old.pvr", 4);
    boost::weak_ptr<Texture> newTexture = Make<Texture>("Texture", "filename", "new.pvr", 5);
    boost::weak_ptr<UIElement> oldWidget = Make<UIElement>("UIWindow", "name", "oldW", 4);
    boost::weak_ptr<UIElement> newWidget = Make<UIElement>("UITextBox", "name", "newW", 5);
    boost::weak_ptr<UIFontElement> oldFont = Make<UIFontElement>("UIFont", "name", "oldF", 4);
    boost::weak_ptr<UIFontElement> newFont = Make<UIFontElement>("UIFont", "name", "newF", 5);

    // A material tagged 4 that a model tagged 5 holds.
    boost::weak_ptr<Material> heldMaterial = Make<Material>("MaterialBlank", "name", "heldM", 4);
    // The pointers from lock() are temporaries; what remains is the model's own reference to the
    // material, the second owner beside the store.
    static_cast<HoldingModel *>(newModel.lock().get())->held = heldMaterial.lock();

    rm().GarbageCollect(5);

    EXPECT_TRUE(oldMaterial.expired());
    EXPECT_TRUE(oldModel.expired());
    EXPECT_TRUE(oldTexture.expired());
    EXPECT_TRUE(oldWidget.expired());
    EXPECT_TRUE(oldFont.expired());
    EXPECT_FALSE(newMaterial.expired());
    EXPECT_FALSE(newModel.expired());
    EXPECT_FALSE(newTexture.expired());
    EXPECT_FALSE(newWidget.expired());
    EXPECT_FALSE(newFont.expired());

    // The default material carries tag 0, so it went too.
    boost::shared_ptr<Material> material;
    EXPECT_FALSE(rm().GetResource("default", material));
    // Four materials went in: the default with tag 0, oldM and heldM with 4, and newM with 5. Only
    // newM matches the collected tag, so one is left.
    EXPECT_EQ(rm().materials.objects.Size(), 1u);
    EXPECT_EQ(rm().models.objects.Size(), 1u);
    EXPECT_EQ(rm().textures.objects.Size(), 1u);
    EXPECT_EQ(rm().widgets.objects.Size(), 1u);
    EXPECT_EQ(rm().fonts.objects.Size(), 1u);

    // The held material left the store but lives on with its model.
    EXPECT_FALSE(rm().GetResource("heldM", material));
    ASSERT_FALSE(heldMaterial.expired());
    // The material outlives its place in the store, so its pointer back to the store has to be
    // cleared.
    EXPECT_EQ(heldMaterial.lock()->manager, nullptr);
    // The store's lock flag must be down again after the collection.
    EXPECT_FALSE(rm().materials.objects.locked);
    EXPECT_EQ(capture.Errors(), "");
    EXPECT_EQ(capture.Prints(), "");
}

// A level left over the memory ceiling lets go of everything it cached,
// whatever its tag: of every kind, the default material too.
TEST_F(ResourceManagerTest, ReleaseAllDropsEveryKindWhateverItsTag) {
    // weak_ptr<void> lets one vector watch all five kinds. The strong temporaries inside the
    // braces are gone once the declaration ends.
    std::vector<boost::weak_ptr<void>> made = {
        Make<Material>("MaterialBlank", "name", "m", 5), Make<Model>("HoldingModel", "name", "model", 5),
        Make<Texture>("Texture", "filename", "t.pvr", 5), Make<UIElement>("UIWindow", "name", "w", 5),
        Make<UIFontElement>("UIFont", "name", "f", 5)};
    // Takes no tag: the resources tagged 5 and the default material tagged 0 all go.
    rm().ReleaseAll();
    for (const boost::weak_ptr<void> &resource : made) EXPECT_TRUE(resource.expired());
    EXPECT_EQ(rm().materials.objects.Size(), 0u);
    EXPECT_EQ(rm().models.objects.Size(), 0u);
    EXPECT_EQ(rm().textures.objects.Size(), 0u);
    EXPECT_EQ(rm().widgets.objects.Size(), 0u);
    EXPECT_EQ(rm().fonts.objects.Size(), 0u);
}

TEST_F(ResourceManagerTest, ACollectedNameIsMadeAfreshOnTheNextRequest) {
    // Held for the whole test, so the old object stays alive and its address cannot be reused.
    // That makes the comparison of before and after meaningful.
    boost::shared_ptr<UIElement> before = Make<UIElement>("CountingWidget", "name", "panel", 1);
    rm().GarbageCollect(2);

    // The weak and the shared lookup both get a filled pointer, to show that a miss clears it in
    // either form.
    boost::weak_ptr<UIElement> weak = before;
    EXPECT_FALSE(rm().GetResource("panel", weak));
    EXPECT_TRUE(weak.expired());
    boost::shared_ptr<UIElement> shared = before;
    EXPECT_FALSE(rm().GetResource("panel", shared));
    EXPECT_FALSE(shared);

    boost::shared_ptr<UIElement> after = Make<UIElement>("CountingWidget", "name", "panel", 2);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    // A new object has its own counter, so 1 means that it was initialised once and is not the old
    // widget.
    EXPECT_EQ(static_cast<CountingWidget *>(after.get())->initializeCalls, 1);
}

TEST_F(ResourceManagerTest, FreeReportsWhetherTheResourceIsGone) {
    // The result is dropped at once, so the store is the owner and freeing really destroys the
    // material.
    Make<Material>("MaterialBlank", "name", "solo", 0);
    boost::shared_ptr<Material> shared = Make<Material>("MaterialBlank", "name", "shared", 0);
    Make<Model>("HoldingModel", "name", "model", 0);

    EXPECT_TRUE(rm().FreeMaterial("solo"));
    EXPECT_FALSE(rm().FreeMaterial("shared"));  // someone else still holds it
    boost::shared_ptr<Material> found;
    // Freeing removed the entry even though it returned false; the caller's reference alone keeps
    // the material alive.
    EXPECT_FALSE(rm().GetResource("shared", found));
    EXPECT_TRUE(shared);
    EXPECT_FALSE(rm().FreeMaterial("shared"));  // no longer stored

    // An empty name and names that were never stored give false without any error or print, as the
    // checks at the end confirm.
    EXPECT_FALSE(rm().FreeModel(""));
    EXPECT_FALSE(rm().FreeModel("unknown"));
    EXPECT_FALSE(rm().FreeTexture("unknown.pvr"));
    EXPECT_TRUE(rm().FreeModel("model"));
    EXPECT_EQ(capture.Errors(), "");
    EXPECT_EQ(capture.Prints(), "");
}

TEST_F(ResourceManagerTest, AResourceHeldElsewhereOutlivesItsStore) {
    boost::shared_ptr<UIElement> kept = Make<UIElement>("UIElement", "name", "kept", 0);
    boost::weak_ptr<UIElement> dropped = Make<UIElement>("UIElement", "name", "dropped", 0);
    // Destroys the manager and its stores. The widget still held here is released when the test
    // body ends, before TearDown restores gGfx.
    module.reset();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(kept->name, "kept");
}

TEST_F(ResourceManagerTest, EveryEngineKindIsRegistered) {
    const char *widgetKinds[] = {"UICenterPrint", "UICheckBox",  "UIElement", "UIActionCinematic",
                                 "UIFillBar",     "UITextBox",   "UIWindow"};
    for (const char *kind : widgetKinds) {
        SCOPED_TRACE(kind);
        // The kind doubles as the name, so each pass asks for a name not yet stored and Make sees
        // a real creation.
        boost::shared_ptr<UIElement> widget = Make<UIElement>(kind, "name", kind, 0);
        EXPECT_TRUE(widget);
    }
    // A kind registered again keeps its first creator.
    capture.TakeOut();
    // Had the second registration won, NewNothing would return an empty pointer and the creation
    // below would fail.
    EXPECT_FALSE(rm().materials.factory.Register("MaterialBlank", &NewNothing));
    fflush(stdout);
    EXPECT_EQ(capture.TakeOut(), "FACTORY ERROR:\tre-registered name\n");
    boost::shared_ptr<Material> material = Make<Material>("MaterialBlank", "name", "still", 0);
    EXPECT_TRUE(material);
}

}  // namespace
