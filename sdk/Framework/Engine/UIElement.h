#pragma once
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/MessageClient.h"
#include "Engine/Properties.h"
#include "Math/Vector2.h"

struct SystemEventData;
class UIClickData;
class Material;
struct VertexPosTex;
template <class Name, class T>
class ObjectManager;

// Base of every widget, kept by name in a module's resource manager. This
// holds what the store and the widget kinds' creators rely on: the name, the
// level tag, the manager and the widget's virtual operations; the widget
// layer fills in layout, drawing and touches.
class UIElement : public MessageClient<Properties> {
public:
    explicit UIElement(Properties &props);
    virtual ~UIElement();
    UIElement(const UIElement &) = delete;
    UIElement &operator=(const UIElement &) = delete;

    virtual void DoOnSuccessfulEvent(SystemEventData &data) {}
    // Called once by the resource manager right after it made the widget,
    // with the bag it was made from.
    virtual void Initialize(Properties &props);
    // False when child is already a child.
    virtual bool AddChild(boost::shared_ptr<UIElement> child);
    // True when child was a child.
    virtual bool RemoveChild(boost::shared_ptr<UIElement> child);
    virtual void Tick() {}
    virtual void Draw() {}
    virtual void DrawDebug() {}

    // The value of "name"; the key the store keeps it under.
    std::string name;
    // Written by the code that caches the widget; read by the store's level clean-up.
    unsigned int levelTag;
    // The manager that stores the widget, or null.
    ObjectManager<std::string, UIElement> *manager;
    std::vector<boost::shared_ptr<UIElement> > children;

    // ---- What the widget kinds and touches use of the element (layout,
    // colour, press state and the quad's buffers). ----
    enum { kStateNormal = 0, kStateFading = 1, kStatePressed = 2 };

    float x = 0.0f, y = 0.0f;  // relative to the parent
    float w = 0.0f, h = 0.0f;  // points, scale applied
    float scale = 1.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float pressedColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Vector2 boundsMin, boundsMax;  // absolute screen points
    bool visible = true;
    bool dimmed = false;
    bool playSound = true;
    int state = kStateNormal;
    std::string event;       // sent when a press is released on the element
    std::string pressEvent;  // sent when the element is pressed
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;
    int indexCount = 0;
    boost::shared_ptr<Material> material;

    void AdjustBounds(float dx, float dy);
    void SetVisible(bool v);
    void SetAlpha(float a, bool recursive);
    // Dims or undims the element and its subtree; dimming releases held presses.
    void Dim(bool d);
    // The active module's material of that name, or none.
    void SetMaterial(const std::string &materialName);
    void SetPressedState(bool pressed) { state = pressed ? kStatePressed : kStateNormal; }
    // A pressed element (and every pressed descendant) returns to normal without sound or event.
    void ResetPressedState();
    void DeleteVtxIdxBuffers();
    // Replaces the quad's buffers with static ones holding these records.
    void MakeVtxIdxBuffers(const VertexPosTex *vertices, int vertexCount, const uint16_t *indices, int count);

    // Touches: the top-most element under a finger takes it.
    bool PointInBounds(const Vector2 &point) const;
    void HitTest(UIClickData &points);
    // Ends a press that no finger holds any more.
    void CancelPress();
    void SoundBegin() const;
    void SoundAction() const;
    void SoundNevermind() const;
    void SoundDisabled() const;
    // ---- end ----
};

// Sends a user-interface event by name on gSystemEvents; silent when no
// listener added the name.
void SendSystemEvent(const std::string &name, SystemEventData &payload);
