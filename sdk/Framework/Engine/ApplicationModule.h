#pragma once
#include <string>

#include "Engine/ResourceManager.h"

class WidgetHost;

// What the application runs: a resource store plus the hooks its loop calls.
// The constructor registers the engine's resource kinds and makes the
// material "default".
class ApplicationModule {
public:
    ApplicationModule();

    // Whom the text boxes and timed captions made from now on tell what
    // they did (not owned; it outlives them); null: nobody.
    void SetWidgetHost(WidgetHost *host) { widgetHost = host; }

    virtual bool OnInitialize() { return true; }
    virtual void OnShutdown() {}
    virtual void OnInput() {}
    virtual void OnTick() {}
    virtual void OnDraw() {}
    virtual void OnFrameBegin() {}
    virtual void OnFrameEnd() {}
    // Runs before each resource a script caches (called by the script side).
    virtual void OnCreateResource() {}
    // Whether the picture stays as last drawn until input comes (a paused
    // game, a menu at rest): a window may then leave frames undrawn.
    virtual bool IsStill() const { return false; }
    virtual ~ApplicationModule();

    ApplicationModule(const ApplicationModule &) = delete;
    ApplicationModule &operator=(const ApplicationModule &) = delete;

    bool Initialize();
    void Shutdown();
    void Input() { OnInput(); }
    void Tick() { OnTick(); }
    void Draw() { OnDraw(); }
    // The graphics module begins the frame before the module does.
    void FrameBegin();
    // The module ends its frame before the graphics module presents it.
    void FrameEnd();

    // out = the resource of that name in this module's store (a shared or a
    // weak pointer of the resource's class), or empty; true when found.
    template <class Ptr>
    bool GetResource(const std::string &name, Ptr &out) const {
        return resources.GetResource(name, out);
    }

    ResourceManager &GetResourceManager() { return resources; }
    const ResourceManager &GetResourceManager() const { return resources; }

    // Set by Initialize to what OnInitialize answered; cleared by Shutdown.
    bool initialized;
    ResourceManager resources;

private:
    WidgetHost *widgetHost = nullptr;
};
