#include "Target/desktop/DesktopUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    EXPECT_EQ(first.opened.size(), 3u);
    EXPECT_EQ(second.opened, std::vector<std::string>{"https://example.org/other"});
    EXPECT_EQ(SetDesktopUrlOpener(previous), &second);
}

}  // namespace
