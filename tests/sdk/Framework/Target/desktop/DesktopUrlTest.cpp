/*
 * Checks where LaunchUrl sends a link: to the installed opener object if there is one, otherwise
 * to a program looked up on the path. SetDesktopUrlOpener swaps a process-wide pointer and returns
 * the one it replaced, so each test keeps the previous opener and puts it back at the end.
 */
#include "Target/desktop/DesktopUrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

namespace {

class KeptUrls : public DesktopUrlOpener {
public:
    void Open(const std::string &address) override { opened.push_back(address); }
    std::vector<std::string> opened;
};

TEST(DesktopUrlTest, AnInstalledOpenerGetsEveryAddressAsItIs) {
    KeptUrls first, second;
    DesktopUrlOpener *previous = SetDesktopUrlOpener(&first);
    // Characters a shell would act on are only text here.
    const std::string addresses[] = {"https://example.org/page", "https://example.org/a b; rm -rf ~ && `x` $(y)",
                                     ""};
    for (const std::string &address : addresses) LaunchUrl(address);
    EXPECT_EQ(first.opened, std::vector<std::string>(std::begin(addresses), std::end(addresses)));

    EXPECT_EQ(SetDesktopUrlOpener(&second), &first);
    LaunchUrl("https://example.org/other");
    // Still three: once replaced, the first opener receives nothing more.
    EXPECT_EQ(first.opened.size(), 3u);
    EXPECT_EQ(second.opened, std::vector<std::string>{"https://example.org/other"});
    // The openers are locals, so the global pointer must leave them before they are destroyed.
    EXPECT_EQ(SetDesktopUrlOpener(previous), &second);
}

// With no program on the path to open links with, the link is not handed
// on and one line on standard error says why, naming it.
TEST(DesktopUrlTest, WithoutAnOpenerInstalledALinkSaysSoInOneLine) {
    testkit::TempDir empty;
    testkit::ScopedEnv env;
    // An empty folder as the whole path guarantees that no program is found, whatever the machine
    // has installed.
    env.Set("PATH", empty.Path().c_str());
    DesktopUrlOpener *previous = SetDesktopUrlOpener(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LaunchUrl("https://example.org/support");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    SetDesktopUrlOpener(previous);
    EXPECT_EQ(out, "");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(err.rfind("ERROR: cannot open the link https://example.org/support", 0), 0u) << err;
    EXPECT_NE(err.find("no program to open links with"), std::string::npos) << err;
}

}  // namespace
