#include "Target/desktop/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <thread>
#include <vector>

#include "kit/TempDir.h"
#include "Util/Log.h"

namespace {

class CaptureLog : public LogSink {
public:
    CaptureLog() : mPrevious(SetLogSink(this)) {}
    ~CaptureLog() override { SetLogSink(mPrevious); }
    void Write(LogChannel, const char *text) override { out += text; }
    std::string out;

private:
    LogSink *mPrevious;
};

TEST(UserDefaultsTest, TypedValuesSurviveARoundTrip) {
    testkit::TempDir dir;
    const std::string path = dir.File("defaults.json");
    {
        UserDefaults store;
        store.Open(path);
        EXPECT_FALSE(store.HasKey("sensitivity"));
        EXPECT_EQ(store.GetInteger("sensitivity", 7), 7);
        store.SetNumber("sensitivity", 2);
        store.SetNumber("fraction", 0.1);
        store.SetBool("overbrightenabled", true);
        store.SetString("name", "quote \" back \\ new\nline \x01 caf\xc3\xa9");
        UserDefaultValue::Dictionary stats;
        stats["score"] = UserDefaultValue::Number(1234);
        stats["rank"] = UserDefaultValue::String("A");
        UserDefaultValue::Dictionary inner;
        inner["done"] = UserDefaultValue::Bool(false);
        stats["inner"] = UserDefaultValue::Dict(inner);
        store.SetDictionary("LevelStatsForlevel1", stats);
        ASSERT_TRUE(store.Synchronize());
    }
    UserDefaults store;
    store.Open(path);
    EXPECT_EQ(store.GetInteger("sensitivity"), 2);
    EXPECT_EQ(store.GetNumber("fraction"), 0.1);
    EXPECT_TRUE(store.GetBool("overbrightenabled"));
    EXPECT_EQ(store.GetString("name"), "quote \" back \\ new\nline \x01 caf\xc3\xa9");
    UserDefaultValue::Dictionary stats = store.GetDictionary("LevelStatsForlevel1");
    EXPECT_EQ(stats["score"].AsNumber(), 1234);
    EXPECT_EQ(stats["rank"].AsString(), "A");
    EXPECT_FALSE(stats["inner"].AsDictionary().at("done").AsBool(true));
    // Wrong types give the fallback; bools and numbers read as each other.
    EXPECT_EQ(store.GetString("sensitivity", "x"), "x");
    EXPECT_EQ(store.GetNumber("overbrightenabled"), 1.0);
    EXPECT_TRUE(store.GetDictionary("name").empty());
    store.Remove("name");
    EXPECT_FALSE(store.HasKey("name"));
}

TEST(UserDefaultsTest, NonFiniteNumbersAreRefused) {
    UserDefaults store;
    EXPECT_FALSE(store.SetNumber("a", NAN));
    EXPECT_FALSE(store.SetNumber("a", INFINITY));
    UserDefaultValue::Dictionary d;
    d["x"] = UserDefaultValue::Number(-INFINITY);
    EXPECT_FALSE(store.SetDictionary("d", d));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("d"));
}

TEST(UserDefaultsTest, ADamagedFileIsReportedAndReadAsEmpty) {
    testkit::TempDir dir;
    const char *damaged[] = {
        "",
        "{",
        "{\"a\": }",
        "{\"a\": 1,}",
        "{\"a\": 1} trailing",
        "{\"a\": nan}",
        "{\"a\": 1e999}",
        "{\"a\": \"unterminated}",
        "{\"a\": \"\\u00e9\"}",
        "\x89PNG\r\n",
        "[1, 2]",
    };
    for (const char *text : damaged) {
        const std::string path = dir.Write("defaults.json", text);
        CaptureLog log;
        UserDefaults store;
        store.Open(path);
        EXPECT_FALSE(store.HasKey("a")) << text;
        EXPECT_NE(log.out.find("ERROR: the saved settings"), std::string::npos) << text;
    }
    // Deep nesting is refused without exhausting the stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
    const std::string path = dir.Write("defaults.json", deep);
    CaptureLog log;
    UserDefaults store;
    store.Open(path);
    EXPECT_NE(log.out.find("damaged"), std::string::npos);
}

TEST(UserDefaultsTest, AFailedWriteKeepsTheOldFile) {
    testkit::TempDir dir;
    const std::string path = dir.File("defaults.json");
    UserDefaults store;
    store.Open(path);
    store.SetNumber("kept", 1);
    ASSERT_TRUE(store.Synchronize());
    const std::string before = testkit::ReadWholeFile(path);

    // The temporary file's name is taken by a folder: the write fails.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
    store.SetNumber("kept", 2);
    CaptureLog log;
    EXPECT_FALSE(store.Synchronize());
    EXPECT_NE(log.out.find("ERROR: cannot save the settings"), std::string::npos);
    EXPECT_EQ(testkit::ReadWholeFile(path), before);
    UserDefaults reread;
    reread.Open(path);
    EXPECT_EQ(reread.GetInteger("kept"), 1);
    // Once the way is clear the change still goes out.
    rmdir((path + ".tmp").c_str());
    EXPECT_TRUE(store.Synchronize());
    reread.Open(path);
    EXPECT_EQ(reread.GetInteger("kept"), 2);
}

TEST(UserDefaultsTest, ThreadsShareTheStore) {
    testkit::TempDir dir;
    UserDefaults store;
    store.Open(dir.File("defaults.json"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            const std::string key = "key" + std::to_string(t);
            for (int i = 0; i < 200; ++i) {
                store.SetNumber(key, i);
                store.GetNumber("key0");
                if (i % 50 == 0) store.Synchronize();
            }
        });
    }
    for (std::thread &t : threads) t.join();
    ASSERT_TRUE(store.Synchronize());
    UserDefaults reread;
    reread.Open(dir.File("defaults.json"));
    for (int t = 0; t < 4; ++t) EXPECT_EQ(reread.GetInteger("key" + std::to_string(t)), 199);
}

}  // namespace
