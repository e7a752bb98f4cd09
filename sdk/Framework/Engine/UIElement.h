#pragma once
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/MessageClient.h"
#include "Engine/Properties.h"
#include "Engine/ScriptLedger.h"
#include "Engine/VertexFormats.h"
#include "Math/Vector2.h"

struct SystemEventData;
class UIClickData;
class Material;
template <class Name, class T>
class ObjectManager;

// Base of every widget: a rectangle in screen points drawn as one textured,
// tinted quad through a material, with an ordered list of children drawn
// relative to it. Fades, pulses its colour ("voob") and jiggles per tick and
// answers the messages "Hide", "Show", "FadeIn", "FadeOut", "Dim" and
// "SetPosition". Game thread only.
class UIElement : public MessageClient<Properties> {
public:
    enum State { kStateNormal = 0, kStateFading = 1, kStatePressed = 2 };

    explicit UIElement(Properties &props);
    ~UIElement() override;
    UIElement(const UIElement &) = delete;
    UIElement &operator=(const UIElement &) = delete;

    virtual void DoOnSuccessfulEvent(SystemEventData &data) {}
    // Builds the quad; called once by the resource manager right after it
    // made the widget, with the bag it was made from.
    virtual void Initialize(Properties &props);
    // False, and nothing changes, when child is already a child or when
    // adding it would make a widget its own ancestor.
    virtual bool AddChild(boost::shared_ptr<UIElement> child);
    // True when child was a child.
    virtual bool RemoveChild(boost::shared_ptr<UIElement> child);
    virtual void Tick();
    // Whether ticks change how the widget or a shown child looks without
    // input: a fade, a colour pulse, a jiggle, text being revealed.
    virtual bool IsMoving() const;
    virtual void Draw();
    virtual void DrawDebug() {}

    void TickStateNormal();
    void TickStateFading();
    void TickVoob();
    void TickJiggle();
    void DrawChildren();
    // The quad's buffers through the material, in the colour the material
    // holds, at once; nothing without a material.
    void DrawQuad();
    // Draws the quads that wait to go in one draw. Widget trees draw their
    // plain quads in runs: consecutive quads of one material in one colour
    // wait and go in a single draw, at the latest when the outermost Draw
    // ends. Anything else that draws inside a tree calls this first.
    static void FlushQuads();
    void AdjustBounds(float dx, float dy);
    void SetColor(float r, float g, float b, float a, bool recursive);
    void SetAlpha(float a, bool recursive);
    void SetMaterial(const std::string &materialName);
    void SetVisible(bool v);
    void Dim(bool d);
    void SetPressedState(bool pressed) { state = pressed ? kStatePressed : kStateNormal; }
    void ResetPressedState();
    void DeleteVtxIdxBuffers();
    // True when element is this widget or lies below it.
    bool Contains(const UIElement *element) const;

    void MSG_Hide(Properties &);
    void MSG_Show(Properties &);
    void MSG_FadeIn(Properties &);
    void MSG_FadeOut(Properties &);
    void MSG_Dim(Properties &);
    void MSG_SetPosition(Properties &);

    float voobBaseColor[4] = {1, 1, 1, 1};
    float voobScale = 0.5f;
    bool voobEnabled = false;
    double voobTime = 0.0;
    bool jiggleEnabled = false;
    double jiggleTime = 0.0;
    Vector2 jiggleOffset;
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;
    Vector2 boundsMin;
    Vector2 boundsMax;
    float scale = 1.0f;
    float x = 0.0f, y = 0.0f;
    float w = 0.0f, h = 0.0f;
    float color[4] = {1, 1, 1, 1};
    float pressedColor[4] = {1, 1, 1, 1};
    bool dimmed = false;
    int indexCount = 0;
    boost::shared_ptr<Material> material;
    bool visible = true;
    bool playSound = true;
    float fadeLevel = 0.0f;
    float fadeDirection = 1.0f;
    float fadeDelay = 0.0f;
    float fadeDuration = 2.0f;
    int state = kStateNormal;
    std::string event;
    std::string pressEvent;
    // The value of "name"; the key the store keeps it under.
    std::string name;
    // Written by the code that caches the widget; read by the store's level clean-up.
    unsigned int levelTag = 0;
    // Its part of what the game holds for the scripts (see ResourceManager).
    ScriptLedger::Share ledgerShare;
    // The manager that stores the widget, or null.
    ObjectManager<std::string, UIElement> *manager = nullptr;
    std::vector<boost::shared_ptr<UIElement> > children;

    // Replaces the quad's buffers (and the copy kept for runs) with these records.
    void MakeVtxIdxBuffers(const VertexPosTex *vertices, int vertexCount, const uint16_t *indices, int count);

    // Touches: the top-most element under a finger takes it.
    bool PointInBounds(const Vector2 &point) const;
    void HitTest(UIClickData &points);
    // Ends a press that no finger holds any more.
    void CancelPress();
    // A key pressing the widget in place of a finger that stays on it until
    // KeyRelease: the same sounds and events, and touches that miss the
    // widget meanwhile leave the press as it is. A dimmed widget refuses
    // (its sound) and answers false.
    bool KeyPress();
    // The key let go: the press ends as under a finger lifted on the widget.
    void KeyRelease();
    // A key holds the widget pressed.
    bool KeyHolds() const { return keyHeld && state == kStatePressed; }
    void SoundBegin() const;
    void SoundAction() const;
    void SoundNevermind() const;
    void SoundDisabled() const;

private:
    // One walk of the children by Tick, from the first to the last child the
    // list held when it began. The list is copied only when a child's tick
    // adds or removes children meanwhile; walks nest when ticks re-enter.
    struct ChildWalk {
        explicit ChildWalk(UIElement &owner);
        ~ChildWalk();
        ChildWalk(const ChildWalk &) = delete;
        ChildWalk &operator=(const ChildWalk &) = delete;
        const boost::shared_ptr<UIElement> &At(size_t i) const { return frozen ? copy[i] : owner.children[i]; }

        UIElement &owner;
        ChildWalk *outer;
        size_t count;
        bool frozen = false;
        std::vector<boost::shared_ptr<UIElement> > copy;
    };
    // Called before the children change: walks under way keep the list they began with.
    void FreezeChildWalks();

    void StartFade(Properties &props, float level, float direction);
    // Adds the quad, as the current model-view matrix places it, to the run
    // waiting; false when it cannot join one (drawn at once instead).
    bool AddQuadToRun();

    // The press under way began or was joined by a key (KeyPress).
    bool keyHeld = false;
    void BeginPress();
    void EndPress();

    ChildWalk *childWalk = nullptr;
    std::vector<VertexPosTex> quadVertices;
    std::vector<uint16_t> quadIndices;
};

// Sends a user-interface event by name on gSystemEvents; silent when no
// listener added the name.
void SendSystemEvent(const std::string &name, SystemEventData &payload);
