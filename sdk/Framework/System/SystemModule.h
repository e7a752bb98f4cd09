#pragma once

// Base of every service module (platform, file, graphics, sound). Each module
// has a static Create that fills its global shared pointer.
class SystemModule {
public:
    SystemModule() : mCreated(true), mValid(false) {}
    virtual ~SystemModule() {}

    virtual void Tick() = 0;

protected:
    // Set by every module's constructor.
    bool mCreated;
    // Whether the module could be brought up; graphics and sound answer
    // IsValid from it, the platform module sets it, the file module ignores it.
    bool mValid;
};
