// Looks over every frame a headless ride draws for faults of the picture
// that need no reference frame to be seen.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "Target/desktop/ShellHeadless.h"

namespace testkit {

// A thin bright column: 1 to 3 pixels wide, clearly brighter than the pixels
// on both sides of it, down most of the frame's height from its top edge to
// its bottom one (a reticle stretched off the screen, a plate seen edge-on, a
// model the near plane cuts open). Empty when the frame has none; otherwise
// where it is.
std::string ThinBrightColumn(const HeadlessFrame &frame);

// Watches every frame a shell draws (each handed over on the thread that
// draws it) and keeps the first that shows a thin bright column.
class FrameScan {
public:
    // Hooks the scan into the shell before its run.
    void Watch(ShellHeadless &shell);
    // After the run: fails the running test when a frame showed one, naming
    // its pass and writing that frame as frame-scan-<pass>.png in the
    // working folder, to be looked at.
    void ExpectClean() const;

private:
    struct Seen {
        std::mutex mutex;
        std::string fault;
        HeadlessFrame first;
    };
    std::shared_ptr<Seen> mSeen = std::make_shared<Seen>();
};

}  // namespace testkit
