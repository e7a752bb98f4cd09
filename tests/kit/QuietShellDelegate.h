#pragma once
#include "Target/desktop/ShellPlatform.h"

namespace testkit {

// A delegate of the desktop shell that does nothing with what it is told:
// a test overrides what it watches.
class QuietShellDelegate : public ShellDelegate {
public:
    void ApplicationDidFinishLaunching() override {}
    void ApplicationWillResignActive() override {}
    void ApplicationDidBecomeActive() override {}
    void ApplicationDidReceiveMemoryWarning() override {}
    void ApplicationWillTerminate() override {}
    bool GameThreadFinished() const override { return false; }
    void Accelerometer(double, double, double) override {}
    void Touches(ShellTouchCall, const ShellTouchEvent &) override {}
};

}  // namespace testkit
