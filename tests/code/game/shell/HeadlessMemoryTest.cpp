// The headless game's memory stays flat however long it runs: nothing waits
// on a headless frame but the surface itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/shell/TolvaneAppDelegate.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
// The address checker keeps freed blocks aside for a while; handing them back
// first leaves only what the process really holds.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

double ResidentMb() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
    long pages = 0, resident = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (!statm) return -1.0;
    const int read = fscanf(statm, "%ld %ld", &pages, &resident);
    fclose(statm);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1.0;
}

TEST(HeadlessMemoryTest, MainMenuStaysFlatOverThreeThousandPasses) {
    const int kPasses = 3000;
    const int kFirstMinute = 1800;  // passes of a thirtieth of a second
    testkit::ScopedEnv env;
    testkit::TempDir docs;
    env.Set("TOLVANE_DOCUMENTS", docs.Path().c_str());
    UserDefaults::Standard().Open(docs.File("defaults.json"));
    AccelResetFilter();

    ShellHeadless shell;
    shell.SetPasses(kPasses);
    shell.AddRandomSeed(1, 1234);
    double firstMinute = -1.0;
    std::vector<std::pair<int, double> > after;  // pass, resident MB
    shell.SetPassHook([&](int pass) {
        if (pass == kFirstMinute) firstMinute = ResidentMb();
        if (pass > kFirstMinute && (pass % 300 == 0 || pass == kPasses - 1)) after.emplace_back(pass, ResidentMb());
    });
    int status;
    {
        TolvaneAppDelegate delegate(shell);
        status = shell.Run(delegate);
        delegate.ReleaseServices();
    }
    UserDefaults::Standard().Open(std::string());
    AccelResetFilter();
    ASSERT_EQ(status, 0);
    ASSERT_GT(firstMinute, 0.0);
    ASSERT_EQ(after.size(), 4u);
    for (const auto &sample : after)
        EXPECT_LE(sample.second, firstMinute + 6.0)
            << "resident " << sample.second << " MB at pass " << sample.first << ", " << firstMinute << " MB at pass "
            << kFirstMinute;
}

}  // namespace
