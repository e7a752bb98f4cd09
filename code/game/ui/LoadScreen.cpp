#include "code/game/ui/LoadScreen.h"

#include <algorithm>
#include <string>

#include "Engine/Material.h"
#include "Engine/ResourceManager.h"
#include "Engine/Texture.h"
#include "Engine/UIElement.h"
#include "Engine/UIFontElement.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "code/game/materials/MaterialBlend.h"

namespace {

double PlatformNowMs() {
    return gPlatform ? gPlatform->SystemClockTicksToMilliseconds(gPlatform->GetSystemClockTicks()) : 0.0;
}

Properties Bag(const char *classname, const char *name) {
    Properties p;
    p.Set("classname", classname);
    if (name) p.Set("name", name);
    return p;
}

// Textures are keyed by their file name.
Properties TextureBag(const char *file) {
    Properties p = Bag("Texture", nullptr);
    p.Set("filename", file);
    return p;
}

Properties MaterialBag(const char *classname, const char *name, const char *diffuse) {
    Properties p = Bag(classname, name);
    p.Set("diffusemap", diffuse);
    return p;
}

Properties ElementBag(const char *classname, const char *name, float x, float y, float w, float h) {
    Properties p = Bag(classname, name);
    p.Set<float>("x", x);
    p.Set<float>("y", y);
    p.Set<float>("w", w);
    p.Set<float>("h", h);
    return p;
}

// Both sizes come from the one font file.
Properties FontBag(const char *name) {
    Properties p = Bag("UIFont", name);
    p.Set("filename", "loadingfont.tvfnt");
    return p;
}

// Centred, without the default drop shadow.
Properties TextBoxBag(const char *name, const char *font, const char *key, float x, float y, float w, float h) {
    Properties p = ElementBag("UITextBox", name, x, y, w, h);
    p.Set("font", font);
    p.Set("text", key);
    p.Set("alignment", "center");
    p.Set("drop_shadow", false);
    return p;
}

void SetColour(Properties &p, float r, float g, float b, float a) {
    p.Set<float>("r", r);
    p.Set<float>("g", g);
    p.Set<float>("b", b);
    p.Set<float>("a", a);
}

// The host's hook runs before every creation: at start-up and during a load
// it is what keeps this screen moving.
template <class T>
void Create(LoadScreenHooks &host, Properties &props) {
    host.OnCreateResource();
    boost::shared_ptr<T> made;
    host.GetLoadScreenResources().CreateResource(made, props);
}

template <class T>
void FindInto(const ResourceManager &resources, const char *name, boost::shared_ptr<T> &out, bool &allFound) {
    allFound = resources.GetResource(name, out) && allFound;
}

void DrawIf(const boost::shared_ptr<UIElement> &element) {
    if (element) element->Draw();
}

}  // namespace

LoadScreen::LoadScreen() {}

LoadScreen::~LoadScreen() {}

void LoadScreen::Initialize(LoadScreenHooks &h) {
    host = &h;

    // Each texture before the material naming it, each material before its
    // element, the fonts before the text boxes: they look those up as they
    // are built.
    Properties p = TextureBag("loading.pvr");
    Create<Texture>(h, p);
    p = MaterialBag("MaterialDiffuse", "loadscreen", "loading.pvr");
    Create<Material>(h, p);
    // The picture is 480 x 320 in the corner of a 512 x 512 texture.
    p = ElementBag("UIElement", "loadscreen", 0, 0, 480, 320);
    p.Set("material", "loadscreen");
    p.Set<float>("u1", 0.9375f);
    p.Set<float>("v1", 0.625f);
    Create<UIElement>(h, p);

    p = TextureBag("loading_bar.pvr");
    Create<Texture>(h, p);
    p = MaterialBag("MaterialBlend", "LoadingScanBackm", "loading_bar.pvr");
    Create<Material>(h, p);
    p = ElementBag("UIElement", "LoadingScanBack", 112, 263, 256, 32);
    p.Set("material", "LoadingScanBackm");
    Create<UIElement>(h, p);

    p = TextureBag("scanline.pvr");
    Create<Texture>(h, p);
    // Additive, scrolling once across every 60 steps.
    p = MaterialBag("MaterialBlend", "LoadingScanm", "scanline.pvr");
    p.Set("dstblend", "ONE");
    p.Set<float>("scroll_x", 0.5f);
    Create<Material>(h, p);
    // Mirrored across: the pattern moves rightwards.
    p = ElementBag("UIElement", "LoadingScan", 129, 268, 222, 24);
    p.Set("material", "LoadingScanm");
    p.Set<float>("u1", -1.0f);
    p.Set<float>("v1", 1.0f);
    SetColour(p, 0, 1, 1, 0.3f);
    Create<UIElement>(h, p);

    p = FontBag("LoadingScreenFont36");
    Create<UIFontElement>(h, p);
    p = FontBag("LoadingScreenFont24");
    Create<UIFontElement>(h, p);

    p = TextBoxBag("TextLoading", "LoadingScreenFont24", "LOAD_SCREEN", 113, 290, 256, 36);
    SetColour(p, 0, 0.45f, 0.45f, 1);
    Create<UIElement>(h, p);
    p = TextBoxBag("loadscreentext", "LoadingScreenFont36", "OPT_TTCONT", 0, 265, 480, 80);
    p.Set("voob", true);
    p.Set<float>("voob_scale", 0.25f);
    SetColour(p, 0.41f, 0.58f, 0.6f, 1);
    Create<UIElement>(h, p);

    const ResourceManager &resources = h.GetLoadScreenResources();
    bool found = true;
    FindInto(resources, "loadscreen", background, found);
    FindInto(resources, "LoadingScan", scanLine, found);
    FindInto(resources, "LoadingScanm", scanMaterial, found);
    FindInto(resources, "LoadingScanBack", scanBack, found);
    FindInto(resources, "TextLoading", loadingText, found);
    FindInto(resources, "loadscreentext", tapPrompt, found);
    enabled = found;

    Subscribe(&h.GetGameEvents(), "Tap", fastdelegate::MakeDelegate(this, &LoadScreen::OnTap));
}

void LoadScreen::Enable(bool on) {
    enabled = on;
    if (!on) levelLoaded = false;
}

void LoadScreen::SetIsLevelLoaded(bool loaded) {
    if (!enabled || !loaded) return;
    levelLoaded = true;
    drawDue = true;
    ticksSinceLoaded = 0;
}

void LoadScreen::Tick() {
    if (!enabled) return;
    if (levelLoaded) {
        ++ticksSinceLoaded;
        if (tapPrompt) tapPrompt->Tick();
        return;
    }
    const double now = PlatformNowMs();
    // Paced by the time since the last frame was shown, not since it began:
    // otherwise each resource of a load gets a frame once a frame costs
    // more than the gap.
    if (frameShown && now - lastFrameShownMs < kFrameGapMs) {
        drawDue = false;
        return;
    }
    // The line moves at its own pace by the clock, whatever the frame rate.
    const double behind = now - lastScanStepMs;
    uint32_t steps = behind >= kScanStepMs ? uint32_t(std::min(behind / kScanStepMs, 1e6)) : 0;
    if (steps > kMaxCatchUpSteps) {
        steps = 1;
        lastScanStepMs = now;
    } else {
        lastScanStepMs += steps * kScanStepMs;
    }
    if (MaterialBlend *scan = dynamic_cast<MaterialBlend *>(scanMaterial.get())) {
        Properties none;
        for (uint32_t i = 0; i < steps; ++i) scan->OnFrameTick(none);
    }
    drawDue = true;
}

void LoadScreen::Draw() {
    if (!enabled || !drawDue) return;
    if (levelLoaded) {
        DrawIf(background);
        DrawIf(tapPrompt);
        return;
    }
    // During a load no ordinary frame is drawn: this one is ours to present.
    if (!gGfx) return;
    gGfx->FrameBegin();
    DrawIf(background);
    DrawIf(scanBack);
    DrawIf(scanLine);
    DrawIf(loadingText);
    gGfx->FrameEnd(true);
    drawDue = false;
    frameShown = true;
    lastFrameShownMs = PlatformNowMs();
}

void LoadScreen::OnTap(Properties &) {
    if (!enabled || !levelLoaded || ticksSinceLoaded <= kTapIgnoreTicks) return;
    enabled = false;
    levelLoaded = false;
    if (host) host->StartLevel();
}
