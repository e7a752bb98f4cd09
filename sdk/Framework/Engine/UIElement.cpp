/*
 * Builds a widget from its property bag, then moves it on by fixed ticks and draws it with its
 * children. Messages change its flags and its single state variable, which is normal, fading or
 * pressed; colour pulses and jiggles advance only in the normal state. Draw places each widget
 * through the GL matrix stack and gathers quads in one shared run, which goes out when the
 * material or colour changes or the outermost Draw ends. Positions are relative to the parent
 * while bounds are absolute, so moves must go through AdjustBounds.
 */
#include "Engine/UIElement.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Engine/Application.h"
#include "Engine/Material.h"
#include "Engine/VertexFormats.h"
#include "Math/MathDefs.h"

namespace {

// Animation clocks advance by this fixed step per Tick, whatever time really passed: thirty ticks
// make one second.
const double kTickSeconds = 1.0 / 30.0;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Stays null without an application; a widget without a material skips its own quad but still
// draws its children.
boost::shared_ptr<Material> FindMaterial(const std::string &materialName) {
    boost::shared_ptr<Material> found;
    if (gApplication) gApplication->GetResource(materialName, found);
    return found;
}

// The run of quads waiting for one draw: screen-space vertices (the
// model-view matrix applied), with the material and colour they share.
struct QuadRun {
    boost::shared_ptr<Material> material;
    float color[4] = {1, 1, 1, 1};
    std::vector<VertexPosTex> vertices;
    std::vector<uint16_t> indices;
};

// Game thread only, as all drawing.
QuadRun sRun;
// How many Draw calls are currently inside their children; back at zero, the outermost Draw knows
// it must send the waiting run.
int sDrawDepth = 0;

}  // namespace

UIElement::UIElement(Properties &props) {
    props.Get("name", name);
    props.Get("scale", scale);
    std::string materialName;
    if (props.Get("material", materialName)) material = FindMaterial(materialName);
    props.GetRequired("x", x);
    props.GetRequired("y", y);
    props.GetRequired("w", w);
    props.GetRequired("h", h);
    // Scaled before AdjustBounds, which derives boundsMax from w and h; the position itself is not
    // scaled.
    w *= scale;
    h *= scale;
    AdjustBounds(x, y);
    props.Get("r", color[0]);
    props.Get("g", color[1]);
    props.Get("b", color[2]);
    props.Get("a", color[3]);
    props.Get("rp", pressedColor[0]);
    props.Get("gp", pressedColor[1]);
    props.Get("bp", pressedColor[2]);
    props.Get("ap", pressedColor[3]);
    props.Get("voob", voobEnabled);
    props.Get("voob_scale", voobScale);
    // Taken after the colour keys are read, since the pulse swings around this copy while color
    // itself is overwritten each tick.
    if (voobEnabled) std::copy(color, color + 4, voobBaseColor);
    props.Get("jiggle", jiggleEnabled);
    props.Get("visible", visible);
    props.Get("event", event);
    props.Get("pressevent", pressEvent);
    props.Get("playsound", playSound);

    HandleMessage("Hide", fastdelegate::MakeDelegate(this, &UIElement::MSG_Hide));
    HandleMessage("Show", fastdelegate::MakeDelegate(this, &UIElement::MSG_Show));
    HandleMessage("FadeIn", fastdelegate::MakeDelegate(this, &UIElement::MSG_FadeIn));
    HandleMessage("FadeOut", fastdelegate::MakeDelegate(this, &UIElement::MSG_FadeOut));
    HandleMessage("Dim", fastdelegate::MakeDelegate(this, &UIElement::MSG_Dim));
    HandleMessage("SetPosition", fastdelegate::MakeDelegate(this, &UIElement::MSG_SetPosition));
}

UIElement::~UIElement() { DeleteVtxIdxBuffers(); }

void UIElement::Initialize(Properties &props) {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    props.Get("u0", u0);
    props.Get("v0", v0);
    props.Get("u1", u1);
    props.Get("v1", v1);
    // Corners run (0,0), (0,h), (w,0), (w,h), and the two triangles share the edge between corners
    // 1 and 2. The v coordinate is flipped: v0 = 0 puts texture row 1 at y = 0.
    const VertexPosTex vertices[4] = {
        {0, 0, 0, u0, 1 - v0}, {0, h, 0, u0, 1 - v1}, {w, 0, 0, u1, 1 - v0}, {w, h, 0, u1, 1 - v1}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    MakeVtxIdxBuffers(vertices, 4, indices, 6);
}

// The arrays passed in must not be the widget's own quadVertices or quadIndices, because those are
// cleared before the copy is made. The CPU copy feeds the runs, the GL buffers feed DrawQuad.
void UIElement::MakeVtxIdxBuffers(const VertexPosTex *vertices, int vertexCount, const uint16_t *indices, int count) {
    DeleteVtxIdxBuffers();
    quadVertices.assign(vertices, vertices + vertexCount);
    quadIndices.assign(indices, indices + count);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(VertexPosTex)) * vertexCount, vertices, GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t)) * count, indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    indexCount = count;
}

// Needs the GL context that made the buffers. Zeroing the names makes a second call harmless and
// makes Draw skip the widget until new buffers exist.
void UIElement::DeleteVtxIdxBuffers() {
    quadVertices.clear();
    quadIndices.clear();
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
    vertexBuffer = indexBuffer = 0;
}

bool UIElement::Contains(const UIElement *element) const {
    if (element == this) return true;
    for (const auto &child : children)
        if (child && child->Contains(element)) return true;
    return false;
}

bool UIElement::AddChild(boost::shared_ptr<UIElement> child) {
    if (!child || std::find(children.begin(), children.end(), child) != children.end()) return false;
    // A widget inside its own subtree would draw and hit-test forever.
    if (child->Contains(this)) return false;
    // Turns the child's bounds from parent-relative into absolute: a child at (10, 5) under a
    // parent at (100, 50) gets boundsMin (110, 55), and its own subtree shifts with it.
    child->AdjustBounds(boundsMin.x, boundsMin.y);
    // Must come before the list changes, as a walk under way copies the list as it stands at this
    // moment.
    FreezeChildWalks();
    children.push_back(child);
    return true;
}

bool UIElement::RemoveChild(boost::shared_ptr<UIElement> child) {
    auto where = std::find(children.begin(), children.end(), child);
    if (where == children.end()) return false;
    FreezeChildWalks();
    children.erase(where);
    return true;
}

// Takes a shift, not a position, and passes the same shift down the whole subtree so that
// hit-testing follows a moved parent.
void UIElement::AdjustBounds(float dx, float dy) {
    boundsMin.x += dx;
    boundsMin.y += dy;
    boundsMax = Vector2(boundsMin.x + w, boundsMin.y + h);
    for (const auto &child : children)
        if (child) child->AdjustBounds(dx, dy);
}

void UIElement::Tick() {
    if (state == kStateNormal)
        TickStateNormal();
    else if (state == kStateFading)
        TickStateFading();
    // The count is fixed here: a child added during the walk first ticks next time, and one
    // removed during it still gets its tick.
    const ChildWalk walk(*this);
    for (size_t i = 0; i < walk.count; ++i) {
        // Not held: a tick that changes the list freezes the walk first, and
        // the walk's copy then keeps the child alive until the walk ends.
        UIElement *child = walk.At(i).get();
        if (child) child->Tick();
    }
}

// A hidden widget answers false without asking its children, since Draw does not reach them
// either.
bool UIElement::IsMoving() const {
    if (!visible) return false;
    if (state == kStateFading || voobEnabled || jiggleEnabled) return true;
    for (const auto &child : children)
        if (child && child->IsMoving()) return true;
    return false;
}

// Walks form a stack through outer, with childWalk at the innermost; the destructor pops it, so
// walks must end in reverse order.
UIElement::ChildWalk::ChildWalk(UIElement &element)
    : owner(element), outer(element.childWalk), count(element.children.size()) {
    owner.childWalk = this;
}

UIElement::ChildWalk::~ChildWalk() { owner.childWalk = outer; }

// Stopping at the first frozen walk is enough: the walks outside it began earlier, so whatever
// froze it froze them too.
void UIElement::FreezeChildWalks() {
    // A walk not yet frozen has seen no change since it began: the list as it stands is its own.
    for (ChildWalk *walk = childWalk; walk && !walk->frozen; walk = walk->outer) {
        walk->copy = children;
        walk->frozen = true;
    }
}

void UIElement::TickStateNormal() {
    TickVoob();
    TickJiggle();
}

void UIElement::TickVoob() {
    if (!voobEnabled) return;
    voobTime += kTickSeconds;
    // Two full swings a second, so one pulse lasts 15 ticks. With a base of 0.5 and a scale of
    // 0.25 a channel moves between 0.25 and 0.75; alpha is left alone for fades.
    const float s = float(std::sin(2.0 * double(TOLVANE_TWO_PI) * voobTime));
    for (int i = 0; i < 3; ++i) color[i] = Clamp01(voobBaseColor[i] + voobScale * s);
}

void UIElement::TickJiggle() {
    if (!jiggleEnabled) return;
    jiggleTime += kTickSeconds;
    const double t = jiggleTime;
    const double twoPi = double(TOLVANE_TWO_PI);
    // A fast 8 Hz shake inside a slow half-hertz envelope: the offset stays within 6 units and
    // dies down to zero once every second.
    jiggleOffset.x = float(6.0 * std::sin(16.0 * twoPi * 0.5 * t) * std::sin(twoPi * 0.5 * t));
}

void UIElement::TickStateFading() {
    if (!visible) return;
    if (fadeDelay > 0.0f) {
        fadeDelay -= float(kTickSeconds);
    } else {
        // With a duration of 2 a tick moves the level by 1/60, so a fade takes about sixty ticks.
        // A duration of 0 gives an infinite step, which the range checks below turn into an
        // immediate end.
        fadeLevel += (float(kTickSeconds) / fadeDuration) * fadeDirection;
        if (fadeLevel < 0.0f) {
            visible = false;
            fadeLevel = 0.0f;
            // Hiding must also release children that are pressed; this widget's own state is still
            // fading here and is set on the next line.
            ResetPressedState();
            state = kStateNormal;
        } else if (fadeLevel > 1.0f) {
            fadeLevel = 1.0f;
            state = kStateNormal;
        }
    }
    // Runs during the delay too, so a delayed fade-in is already fully transparent while it waits.
    // The level replaces the children's own alpha rather than multiplying it.
    color[3] = fadeLevel;
    for (const auto &child : children)
        if (child) child->SetAlpha(fadeLevel, true);
}

void UIElement::Draw() {
    // Leaving here skips the children as well, so a widget needs its quad built before anything
    // below it shows.
    if (!visible || indexCount == 0 || vertexBuffer == 0 || indexBuffer == 0) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(x + jiggleOffset.x, y + jiggleOffset.y, 0.0f);
    if (material) {
        const float a = color[3];
        if (state == kStatePressed) {
            material->color[0] = pressedColor[0];
            material->color[1] = pressedColor[1];
            material->color[2] = pressedColor[2];
        } else if (dimmed) {
            material->color[0] = material->color[1] = material->color[2] = 0.5f;
        } else {
            material->color[0] = color[0];
            material->color[1] = color[1];
            material->color[2] = color[2];
        }
        // Alpha comes from color in all three cases, so pressing or dimming keeps the current
        // transparency. AddQuadToRun reads the tint back from the material, so it must be complete
        // by now.
        material->color[3] = a;
        if (!AddQuadToRun()) DrawQuad();
    }
    ++sDrawDepth;
    DrawChildren();
    --sDrawDepth;
    glPopMatrix();
    if (sDrawDepth == 0) FlushQuads();
}

bool UIElement::AddQuadToRun() {
    if (quadIndices.empty() || quadVertices.empty()) return false;
    // GL matrices are stored by column: m[12] and m[13] hold the translation, so a vertex (0, 0)
    // of a widget moved to (100, 50) becomes (100, 50).
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Only an affine placement can be applied here.
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) {
        FlushQuads();
        return false;
    }
    // Kept first: drawing the run before puts that run's colour into the shared material.
    float colour[4];
    std::copy(material->color, material->color + 4, colour);
    // Indices are 16-bit, so a run may hold vertices 0 to 65535 and no more.
    const bool joins = sRun.material == material && std::equal(sRun.color, sRun.color + 4, colour) &&
                       sRun.vertices.size() + quadVertices.size() <= 65536;
    if (!joins) {
        FlushQuads();
        sRun.material = material;
        std::copy(colour, colour + 4, sRun.color);
    }
    const size_t base = sRun.vertices.size();
    for (const VertexPosTex &v : quadVertices)
        sRun.vertices.push_back(VertexPosTex(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
                                             m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                                             m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14], v.uv.x, v.uv.y));
    // Shifted to where this quad's vertices begin: as the second quad of a run, base is 4 and
    // index 3 becomes 7. An index outside the quad falls back to its first vertex.
    for (uint16_t i : quadIndices) sRun.indices.push_back(uint16_t(base + (i < quadVertices.size() ? i : 0)));
    return true;
}

void UIElement::FlushQuads() {
    if (!sRun.material || sRun.indices.empty()) {
        sRun.material.reset();
        sRun.vertices.clear();
        sRun.indices.clear();
        return;
    }
    // Taken out first: a material's drawing never sees a run half drawn.
    const boost::shared_ptr<Material> material = sRun.material;
    sRun.material.reset();
    // The material is shared: the colour a widget just gave it comes back afterwards.
    float kept[4];
    std::copy(material->color, material->color + 4, kept);
    std::copy(sRun.color, sRun.color + 4, material->color);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The vertices already carry their model-view transform; applying the matrix again would move
    // them twice.
    glLoadIdentity();
    // With no buffer bound, GL takes the stream pointers as addresses in memory, which the run's
    // vectors need.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const int stride = int(sizeof(VertexPosTex));
    material->SetVertexStream(3, GL_FLOAT, stride, &sRun.vertices[0].x);
    material->SetTextureStream(GL_TEXTURE0, 2, GL_FLOAT, stride, &sRun.vertices[0].uv.x);
    material->Begin();
    material->SetCombinerOperations();
    glDrawElements(GL_TRIANGLES, GLsizei(sRun.indices.size()), GL_UNSIGNED_SHORT, sRun.indices.data());
    material->End();
    std::copy(kept, kept + 4, material->color);
    glPopMatrix();
    sRun.vertices.clear();
    sRun.indices.clear();
}

void UIElement::DrawQuad() {
    if (!material) return;
    // Quads still waiting were drawn earlier in tree order and must land beneath this one. The
    // flush hands back the material's colour, so the tint set for this quad survives.
    FlushQuads();
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    const int stride = int(sizeof(VertexPosTex));
    material->SetVertexStream(3, GL_FLOAT, stride, reinterpret_cast<const void *>(0));
    // The texture coordinates start after three position floats, at byte 12 of the bound buffer.
    material->SetTextureStream(GL_TEXTURE0, 2, GL_FLOAT, stride, reinterpret_cast<const void *>(12));
    material->Begin();
    material->SetCombinerOperations();
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
    material->End();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void UIElement::DrawChildren() {
    for (const auto &child : children)
        if (child) child->Draw();
}

void UIElement::SetColor(float r, float g, float b, float a, bool recursive) {
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
    if (!recursive) return;
    for (const auto &child : children)
        if (child) child->SetColor(r, g, b, a, true);
}

void UIElement::SetAlpha(float a, bool recursive) {
    color[3] = a;
    if (!recursive) return;
    for (const auto &child : children)
        if (child) child->SetAlpha(a, true);
}

void UIElement::SetMaterial(const std::string &materialName) { material = FindMaterial(materialName); }

void UIElement::SetVisible(bool v) {
    visible = v;
    if (!v) ResetPressedState();
}

void UIElement::Dim(bool d) {
    dimmed = d;
    for (const auto &child : children)
        if (child) child->Dim(d);
    if (d) ResetPressedState();
}

// Drops presses throughout the subtree without sending events or playing sounds; a fading widget
// keeps its state.
void UIElement::ResetPressedState() {
    if (state == kStatePressed) state = kStateNormal;
    for (const auto &child : children)
        if (child) child->ResetPressedState();
}

void UIElement::MSG_Hide(Properties &) { SetVisible(false); }

void UIElement::MSG_Show(Properties &) { visible = true; }

// Replaces a press under way without sending its event. A time given here stays in fadeDuration,
// so a later fade without one reuses it.
void UIElement::StartFade(Properties &props, float level, float direction) {
    fadeLevel = level;
    fadeDirection = direction;
    visible = true;
    state = kStateFading;
    float time = fadeDuration;
    // A negative or broken time would run the fade backwards or never end it: it completes at once.
    if (props.Get("time", time)) fadeDuration = (time >= 0.0f && std::isfinite(time)) ? time : 0.0f;
    float delay = 0.0f;
    props.Get("delay", delay);
    fadeDelay = delay;
}

void UIElement::MSG_FadeIn(Properties &props) { StartFade(props, 0.0f, 1.0f); }

void UIElement::MSG_FadeOut(Properties &props) { StartFade(props, 1.0f, -1.0f); }

void UIElement::MSG_Dim(Properties &props) {
    bool d = false;
    props.GetRequired("dimmed", d);
    Dim(d);
}

void UIElement::MSG_SetPosition(Properties &props) {
    const float oldX = x, oldY = y;
    props.GetRequired("x", x);
    props.GetRequired("y", y);
    // Only the difference is passed on: moving from x = 10 to x = 25 shifts the bounds of the
    // widget and its subtree by 15.
    AdjustBounds(x - oldX, y - oldY);
}
