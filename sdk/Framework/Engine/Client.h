#pragma once

class Camera;

// The abstract owner of a camera, with per-frame hooks.
class Client {
public:
    explicit Client(unsigned int id) : id(id) {}
    virtual ~Client() {}

    virtual bool Initialize() { return true; }
    virtual void Tick() {}
    virtual void Draw() {}
    virtual void FrameBegin() {}
    virtual void FrameEnd() {}
    virtual Camera *GetCamera() = 0;
    virtual const Camera *GetCamera() const = 0;

    unsigned int id;
};
