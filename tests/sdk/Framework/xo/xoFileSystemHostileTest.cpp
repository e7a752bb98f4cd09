// Resource folders and archives made to hang, exhaust or escape the file
// system: each gives a printed error or a correct result, promptly.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Util/Log.h"
#include "kit/TempDir.h"
#include "sdk/Framework/xo/ZipMaker.h"
#include "xo/xoFile.h"
#include "xo/xoFileSystemLocal.h"
#include "xo/xoUnzip.h"

using namespace vesk;

namespace {

void StartCapture() { testing::internal::CaptureStdout(); }
std::string Capture() { return testing::internal::GetCapturedStdout(); }
bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Mounts base; the start-up lines are kept in log.
struct Mounted {
    xoFileSystemLocal fs;
    std::string log;
    explicit Mounted(const std::string &base) {
        StartCapture();
        fs.Init(base.c_str());
        log = Capture();
    }
    ~Mounted() { fs.Shutdown(false); }
    // The whole file, "<missing>" when it cannot be read; printed lines go to log.
    std::string Read(const std::string &name) {
        StartCapture();
        void *buf = nullptr;
        int len = fs.ReadFile(name.c_str(), &buf);
        log += Capture();
        if (len < 0) return "<missing>";
        std::string s((const char *)buf, (size_t)len);
        fs.FreeFile(buf);
        return s;
    }
    std::vector<std::string> Archives() const {
        std::vector<std::string> out;
        for (const searchNode_t *sp = fs.GetSearchList(); sp; sp = sp->next) {
            if (!sp->pack) continue;
            std::string path = sp->pack->path.c_str();
            out.push_back(path.substr(path.rfind('/') + 1));
        }
        return out;
    }
    std::vector<std::string> List(const char *folder, const char *filter, bool tree) {
        xoFileList *list = tree ? fs.ListFilesTree(folder, filter, true) : fs.ListFiles(folder, filter, true);
        std::vector<std::string> out;
        for (int i = 0; i < list->GetNumFiles(); i++) out.push_back(list->GetFile(i));
        fs.FreeFileList(list);
        return out;
    }
};

int OpenDescriptors() {
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (readdir(d)) n++;
    closedir(d);
    return n;
}

// Under a limit of 1,024 open files, mounts archives p0000.pkz.. and reads
// every entry; exits 0 when all is well, else with the step that failed.
void MountAndReadEvery(const std::string &dir, int archives) {
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
    limit.rlim_cur = limit.rlim_max < 1024 ? limit.rlim_max : 1024;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
    Mounted m(dir);
    if (m.Archives().size() != (size_t)archives) _exit(4);
    if (Has(m.log, "ERROR")) _exit(5);
    for (int i = 0; i < archives; i++)
        if (m.Read("own" + std::to_string(i) + ".txt") != std::to_string(i)) _exit(6);
    // The last archive in sorted order is searched first.
    if (m.Read("shared.txt") != std::to_string(archives - 1)) _exit(7);
    _exit(0);
}

// Printed lines, kept where capturing standard output would need a file handle.
struct Collect : LogSink {
    std::string text;
    void Write(LogChannel channel, const char *line) override {
        if (channel == kLogOut) text += line;
    }
};

std::string ReadQuietly(xoFileSystemLocal &fs, const char *name) {
    void *buf = nullptr;
    int len = fs.ReadFile(name, &buf);
    if (len < 0) return "<missing>";
    std::string s((const char *)buf, (size_t)len);
    fs.FreeFile(buf);
    return s;
}

// Mounts dir, then takes every file handle the process may have: an entry
// of an archive not open yet cannot be read and says so, the archive read
// last still reads, and all reads again once handles are free. Exits 0 when
// all is well, else with the failed step.
void ReadWithoutHandles(const std::string &dir) {
    Collect out;
    SetLogSink(&out);
    // The sink is called once while handles are free: the behaviour
    // checker's first look at its type needs a handle of its own.
    LogPrintf("reading without handles\n");
    xoFileSystemLocal fs;
    fs.Init(dir.c_str());
    if (ReadQuietly(fs, "open.txt") != "kept") _exit(3);
    rlimit old;
    if (getrlimit(RLIMIT_NOFILE, &old) != 0) _exit(4);
    int spare = open("/dev/null", O_RDONLY);  // copied until no handle is left
    if (spare < 0) _exit(4);
    int highest = 0;
    for (int fd = 0; fd < 4096; fd++)
        if (fcntl(fd, F_GETFD) != -1) highest = fd;
    // Room for a few more than are open now, so there are handles to take
    // and to give back however the process's handles happen to be laid out.
    rlimit low = {rlim_t(highest + 5), old.rlim_max};
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(5);
    std::vector<int> taken;
    for (int fd; (fd = dup(spare)) >= 0;) taken.push_back(fd);
    if (taken.empty()) _exit(10);
    out.text.clear();
    bool refused = ReadQuietly(fs, "e.txt") == "<missing>" && ReadQuietly(fs, "loose.txt") == "<missing>";
    bool said = Has(out.text, "Couldn't reopen " + dir + "/a.pkz\n");
    bool kept = ReadQuietly(fs, "open.txt") == "kept";
    for (int fd : taken) close(fd);
    taken.clear();
    if (!refused) _exit(6);
    if (!said) _exit(7);
    if (!kept) _exit(11);
    if (ReadQuietly(fs, "e.txt") != "entry" || ReadQuietly(fs, "loose.txt") != "loose") _exit(8);
    // A mount in want of handles says why instead of calling the archive damaged.
    for (int fd; (fd = dup(spare)) >= 0;) taken.push_back(fd);
    out.text.clear();
    pack_t *pack = fs.LoadZipFile((dir + "/a.pkz").c_str());
    for (int fd : taken) close(fd);
    if (pack || !Has(out.text, "cannot be opened: Too many open files")) _exit(9);
    _exit(0);
}

}  // namespace

TEST(xoFileSystemHostile, FifosAreNeitherArchivesNorFiles) {
    testkit::TempDir dir;
    ASSERT_TRUE(zipmaker::Write(dir.File("real.pkz"), {{"in.txt", "zipped"}}));
    ASSERT_EQ(mkfifo(dir.File("a.pkz").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(dir.File("strings.tbl").c_str(), 0644), 0);
    // Had either been opened for reading, the calls below would wait for a writer forever.
    Mounted m(dir.Path());
    EXPECT_TRUE(Has(m.log, "ERROR: archive " + dir.File("a.pkz") + " is not a regular file")) << m.log;
    EXPECT_EQ(m.Archives(), std::vector<std::string>{"real.pkz"});
    EXPECT_EQ(m.Read("in.txt"), "zipped");

    m.log.clear();
    EXPECT_EQ(m.Read("strings.tbl"), "<missing>");
    EXPECT_TRUE(Has(m.log, "ERROR: " + dir.File("strings.tbl") + " is not a regular file")) << m.log;
    StartCapture();
    EXPECT_EQ(m.fs.OpenExplicitFileRead(dir.File("strings.tbl").c_str()), nullptr);
    EXPECT_EQ(m.fs.OpenExplicitFileWrite(dir.File("strings.tbl").c_str()), nullptr);
    EXPECT_EQ(m.fs.OpenFileRead("a.pkz"), nullptr);
    Capture();
    EXPECT_EQ(unzReOpen(dir.File("a.pkz").c_str(), nullptr), nullptr);
    unzFile real = unzOpenRegular(dir.File("real.pkz").c_str());
    EXPECT_NE(real, nullptr);
    if (real) unzClose(real);

    // The write side opens and empties regular files only.
    dir.Write("out.txt", "old contents");
    StartCapture();
    xoFile *out = m.fs.OpenExplicitFileWrite(dir.File("out.txt").c_str());
    Capture();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("new", 3), 3);
    m.fs.CloseFile(out);
    EXPECT_EQ(testkit::ReadWholeFile(dir.File("out.txt")), "new");
}

// Mounting opens nothing; reading keeps only the few archives read last
// open, however many are read; unmounting closes them.
TEST(xoFileSystemHostile, ArchivesKeepOnlyTheFewReadLastOpen) {
    testkit::TempDir dir;
    for (int i = 0; i < 20; i++)
        ASSERT_TRUE(zipmaker::Write(dir.File("p" + std::to_string(i) + ".pkz"),
                                    {{"e.txt", "x"}, {"own" + std::to_string(i) + ".txt", std::to_string(i)}}));
    int before = OpenDescriptors();
    {
        Mounted m(dir.Path());
        EXPECT_EQ(m.Archives().size(), 20u);
        EXPECT_EQ(OpenDescriptors(), before);
        xoFile *f = m.fs.OpenFileRead("e.txt");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(OpenDescriptors(), before + 1);
        m.fs.CloseFile(f);
        EXPECT_EQ(OpenDescriptors(), before + 1);  // kept for the next read
        for (int i = 0; i < 20; i++) {
            EXPECT_EQ(m.Read("own" + std::to_string(i) + ".txt"), std::to_string(i));
            EXPECT_LE(OpenDescriptors(), before + 4);
        }
        EXPECT_EQ(OpenDescriptors(), before + 4);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(xoFileSystemHostile, TwoThousandArchivesUnderALimitOfOneThousandOpenFiles) {
    testkit::TempDir dir;
    const int kArchives = 2000;
    for (int i = 0; i < kArchives; i++) {
        char name[32];
        snprintf(name, sizeof name, "p%04d.pkz", i);
        ASSERT_TRUE(zipmaker::Write(dir.File(name), {{"own" + std::to_string(i) + ".txt", std::to_string(i)},
                                                     {"shared.txt", std::to_string(i)}}));
    }
    // In a child process, so the lowered limit stays there.
    EXPECT_EXIT(MountAndReadEvery(dir.Path(), kArchives), ::testing::ExitedWithCode(0), "");
}

TEST(xoFileSystemHostile, RunningOutOfFileHandlesIsSaidAndPasses) {
    testkit::TempDir dir;
    ASSERT_TRUE(zipmaker::Write(dir.File("a.pkz"), {{"e.txt", "entry"}}));
    ASSERT_TRUE(zipmaker::Write(dir.File("b.pkz"), {{"open.txt", "kept"}}));
    dir.Write("loose.txt", "loose");
    EXPECT_EXIT(ReadWithoutHandles(dir.Path()), ::testing::ExitedWithCode(0), "");
}

TEST(xoFileSystemHostile, ArchivesThatAreFoldersLoopsOrEmptyAreEachSaid) {
    testkit::TempDir dir;
    ASSERT_TRUE(zipmaker::Write(dir.File("real.pkz"), {{"in.txt", "zipped"}}));
    ASSERT_EQ(mkdir(dir.File("folder.pkz").c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.File("loop.pkz").c_str(), dir.File("loop.pkz").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("gone.zip").c_str(), dir.File("dangling.pkz").c_str()), 0);
    dir.Write("empty.pkz", "");
    Mounted m(dir.Path());
    EXPECT_TRUE(Has(m.log, "ERROR: archive " + dir.File("folder.pkz") + " cannot be mounted: it is a folder\n"))
        << m.log;
    EXPECT_TRUE(Has(m.log, "ERROR: archive " + dir.File("loop.pkz") + " cannot be mounted: it is a link in a loop\n"))
        << m.log;
    EXPECT_TRUE(Has(m.log, "ERROR: archive " + dir.File("dangling.pkz") +
                               " cannot be mounted: it is a link that leads nowhere\n"))
        << m.log;
    EXPECT_TRUE(Has(m.log, "ERROR: archive " + dir.File("empty.pkz") + " cannot be opened")) << m.log;
    EXPECT_EQ(m.Archives(), std::vector<std::string>{"real.pkz"});
    EXPECT_EQ(m.Read("in.txt"), "zipped");
}

TEST(xoFileSystemHostile, LinksOutOfTheResourceFolderAreRefused) {
    testkit::TempDir outside;
    ASSERT_TRUE(zipmaker::Write(outside.File("ext.zip"), {{"from_outside.txt", "outside"}}));
    outside.Write("strings.tbl", "outside strings");
    outside.Write("elsewhere/secret.txt", "secret");
    outside.Write("res/maps/e1.map", "map");
    ASSERT_TRUE(zipmaker::Write(outside.File("res/real.zip"), {{"inside.txt", "inside"}}));
    std::string res = outside.File("res");
    ASSERT_EQ(symlink(outside.File("ext.zip").c_str(), (res + "/ext.pkz").c_str()), 0);
    ASSERT_EQ(symlink(outside.File("real.zip").c_str(), (res + "/gone.pkz").c_str()), 0);  // dangling
    ASSERT_EQ(symlink((res + "/real.zip").c_str(), (res + "/alias.pkz").c_str()), 0);     // stays inside
    ASSERT_EQ(symlink(outside.File("strings.tbl").c_str(), (res + "/strings.tbl").c_str()), 0);
    ASSERT_EQ(symlink(outside.File("elsewhere").c_str(), (res + "/linked").c_str()), 0);
    ASSERT_EQ(symlink((res + "/maps").c_str(), (res + "/alsomaps").c_str()), 0);
    ASSERT_EQ(symlink(res.c_str(), (res + "/maps/loop").c_str()), 0);

    Mounted m(res);
    EXPECT_TRUE(Has(m.log, "ERROR: archive " + res + "/ext.pkz links outside the resource folder")) << m.log;
    EXPECT_EQ(m.Archives(), std::vector<std::string>{"alias.pkz"});
    EXPECT_EQ(m.Read("inside.txt"), "inside");
    EXPECT_EQ(m.Read("from_outside.txt"), "<missing>");
    m.log.clear();
    EXPECT_EQ(m.Read("strings.tbl"), "<missing>");
    EXPECT_TRUE(Has(m.log, "refused 'strings.tbl': it links outside the resource folder")) << m.log;
    EXPECT_EQ(m.Read("linked/secret.txt"), "<missing>");

    // Listings neither name links that lead out nor look through them.
    StartCapture();
    std::vector<std::string> top = m.List("", "/", false);
    EXPECT_EQ(top, (std::vector<std::string>{"alsomaps", "maps"}));
    EXPECT_TRUE(m.List("linked", "", false).empty());
    EXPECT_EQ(m.List("alsomaps", ".map", false), std::vector<std::string>{"e1.map"});
    // A tree listing from the top has no leading separator and, not descending
    // through links, ends although maps/loop leads back up.
    std::vector<std::string> tree = m.List("", ".map|.txt", true);
    Capture();
    EXPECT_EQ(tree, (std::vector<std::string>{"maps/e1.map", "inside.txt"}));  // path order: folders first
}

TEST(xoFileSystemHostile, EntriesSharingDataAreRefused) {
    testkit::TempDir dir;
    // Ten names, one stream: every central record is made to point at the first local header.
    std::string zeros(100000, '\0');
    std::vector<zipmaker::Entry> entries;
    for (int i = 0; i < 10; i++) entries.push_back({"n" + std::to_string(i) + ".bin", zeros});
    entries.push_back({"ok.txt", "fine"});
    ASSERT_TRUE(zipmaker::Write(dir.File("tmp.zip"), entries));
    std::string bytes = testkit::ReadWholeFile(dir.File("tmp.zip"));
    size_t central = zipmaker::FindSignature(bytes, zipmaker::kCentralHeader);
    ASSERT_NE(central, std::string::npos);
    for (int i = 0; i < 10; i++) {
        ASSERT_NE(central, std::string::npos);
        zipmaker::Put32(bytes, central + 42, 0);  // local header offset
        central = zipmaker::FindSignature(bytes, zipmaker::kCentralHeader, central + 4);
    }
    testkit::TempDir res;
    res.Write("shared.pkz", bytes);
    Mounted m(res.Path());
    for (int i = 0; i < 10; i++) {
        std::string name = "n" + std::to_string(i) + ".bin";
        EXPECT_EQ(m.Read(name), "<missing>") << name;
        EXPECT_TRUE(Has(m.log, "entry '" + name + "' skipped (its data overlaps another entry's)")) << m.log;
    }
    EXPECT_EQ(m.Read("ok.txt"), "fine");
}

TEST(xoFileSystemHostile, ContentOverTheLimitIsRefusedBeforeItIsRead) {
    testkit::TempDir dir;
    // An entry that declares one byte more than the limit: refused at mount, never inflated.
    ASSERT_TRUE(zipmaker::Write(dir.File("tmp.zip"), {{"huge.bin", std::string(300000, 'z')}, {"ok.txt", "fine"}}));
    std::string bytes = testkit::ReadWholeFile(dir.File("tmp.zip"));
    size_t central = zipmaker::FindSignature(bytes, zipmaker::kCentralHeader);
    zipmaker::Put32(bytes, central + 24, (uint32_t)kMaxContentFileSize + 1);
    testkit::TempDir res;
    res.Write("big.pkz", bytes);

    // Loose files: one over the limit, one of 4 GiB and 10 bytes (its length
    // once passed through an int as 10), both sparse.
    struct Sparse {
        const char *name;
        long long size;
        const char *error;
    } sparse[] = {
        {"over.bin", (long long)kMaxContentFileSize + 1, "more than the content limit of 256 MB"},
        {"four.bin", (4LL << 30) + 10, "is 2 GiB or larger; not read"},
        {"two.bin", 2LL << 30, "is 2 GiB or larger; not read"},
    };
    for (const Sparse &s : sparse) {
        int fd = open(res.File(s.name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        int rc = ftruncate(fd, (off_t)s.size);
        close(fd);
        if (rc != 0) GTEST_SKIP() << "the file system refuses sparse files";
    }
    Mounted m(res.Path());
    EXPECT_TRUE(Has(m.log, "entry 'huge.bin' skipped (larger than the content limit of 256 MB)")) << m.log;
    EXPECT_EQ(m.Read("huge.bin"), "<missing>");
    EXPECT_EQ(m.Read("ok.txt"), "fine");
    for (const Sparse &s : sparse) {
        m.log.clear();
        EXPECT_EQ(m.Read(s.name), "<missing>") << s.name;
        EXPECT_TRUE(Has(m.log, s.error)) << s.name << ": " << m.log;
    }
    StartCapture();
    EXPECT_EQ(m.fs.OpenFileRead("four.bin"), nullptr);
    EXPECT_EQ(m.fs.OpenExplicitFileRead(res.File("four.bin").c_str()), nullptr);
    EXPECT_EQ(m.fs.ReadFile("four.bin", nullptr), -1);
    Capture();
    FILE *fp = fopen(res.File("two.bin").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(m.fs.DirectFileLength(fp), -1);
    fclose(fp);
}

TEST(xoFileSystemHostile, PathsThatDoNotFitAreRefusedNeverCut) {
    testkit::TempDir dir;
    // Folders that bring the path on disk of ".../t.lua" to exactly 1023 characters.
    std::string rel;
    size_t want = 1023 - (dir.Path().size() + 1) - 5;  // 5 for "t.lua"
    while (want > 0) {
        size_t part = want > 201 ? 200 : want - 1;  // each part adds its '/'
        if (want - (part + 1) == 1) part--;         // never leave a one-character remainder
        rel += std::string(part, 'd') + "/";
        want -= part + 1;
    }
    rel += "t.lua";
    ASSERT_EQ(dir.Path().size() + 1 + rel.size(), 1023u);
    dir.Write(rel, "the wrong file");
    Mounted m(dir.Path());
    EXPECT_EQ(m.Read(rel), "the wrong file");  // 1023 characters still fit

    m.log.clear();
    EXPECT_EQ(m.Read(rel + ".pvr"), "<missing>");
    EXPECT_TRUE(Has(m.log, "ERROR: path of 1027 characters refused (at most 1023)")) << m.log;
    StartCapture();
    EXPECT_STREQ(m.fs.BuildOSPath(dir.Path().c_str(), (rel + ".pvr").c_str()), "");
    Capture();
}

TEST(xoFileSystemHostile, AnArchiveWithAnUnreadableFirstRecordStaysMountedAndEmpty) {
    testkit::TempDir dir;
    ASSERT_TRUE(zipmaker::Write(dir.File("tmp.zip"), {{"ok.txt", "fine"}, {"two.txt", "second"}}));
    std::string bytes = testkit::ReadWholeFile(dir.File("tmp.zip"));
    zipmaker::Put32(bytes, zipmaker::FindSignature(bytes, zipmaker::kCentralHeader), 0);
    testkit::TempDir res;
    res.Write("first.pkz", bytes);
    Mounted m(res.Path());
    EXPECT_TRUE(Has(m.log, "central directory damaged after 0 of 2 entries")) << m.log;
    EXPECT_EQ(m.Archives(), std::vector<std::string>{"first.pkz"});
    EXPECT_EQ(m.Read("ok.txt"), "<missing>");
    EXPECT_EQ(m.Read("two.txt"), "<missing>");
    EXPECT_TRUE(m.List("", ".txt", false).empty());
}

// The one guard the file system's loose files, the sound banks and the fonts
// all pass through.
TEST(xoFileSystemHostile, OpenContentFileGuardsEveryWayIn) {
    testkit::TempDir top;
    const std::string res = top.File("res");
    top.Write("outside.bin", "outside");
    top.Write("res/inside.bin", "inside");
    top.Write("res/sub/deeper.bin", "deeper");
    ASSERT_EQ(symlink(top.File("outside.bin").c_str(), (res + "/out.bin").c_str()), 0);
    ASSERT_EQ(symlink((res + "/sub/deeper.bin").c_str(), (res + "/alias.bin").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (res + "/zero.bin").c_str()), 0);
    // No writer ever opens it: an open that waited would hang here.
    ASSERT_EQ(mkfifo((res + "/fifo.bin").c_str(), 0644), 0);
    int fd = open((res + "/huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const bool sparse = ftruncate(fd, (off_t)kMaxContentFileSize + 1) == 0;
    close(fd);

    struct Case {
        const char *name;
        const char *contents;  // null: refused or missing
        std::string error;     // empty: nothing printed
    } cases[] = {
        {"inside.bin", "inside", ""},
        {"sub/deeper.bin", "deeper", ""},
        {"alias.bin", "deeper", ""},
        {"missing.bin", nullptr, ""},
        {"../outside.bin", nullptr, "ERROR: test: refused '../outside.bin' (parent folder)"},
        {"/etc/hostname", nullptr, "ERROR: test: refused '/etc/hostname' (absolute path)"},
        {"out.bin", nullptr, "ERROR: test: refused 'out.bin': it links outside the resource folder"},
        {"fifo.bin", nullptr, "ERROR: " + res + "/fifo.bin is not a regular file"},
        {"zero.bin", nullptr, "ERROR: " + res + "/zero.bin is not a regular file"},
        {"huge.bin", nullptr, "ERROR: test: refused 'huge.bin': it is more than the content limit of 256 MB"},
    };
    for (const Case &c : cases) {
        if (!sparse && std::string(c.name) == "huge.bin") continue;
        StartCapture();
        int length = -1;
        bool refused = false;
        FILE *f = OpenContentFile((res + "/").c_str(), c.name, "test", &length, &refused);
        std::string got;
        if (f) {
            got.resize((size_t)length);
            EXPECT_EQ(fread(&got[0], 1, got.size(), f), got.size()) << c.name;
            fclose(f);
        }
        std::string log = Capture();
        if (c.contents) {
            EXPECT_EQ(got, c.contents) << c.name;
            EXPECT_FALSE(refused) << c.name;
        } else {
            EXPECT_EQ(f, nullptr) << c.name;
        }
        if (c.error.empty())
            EXPECT_EQ(log, "") << c.name;
        else
            EXPECT_TRUE(Has(log, c.error)) << c.name << ": " << log;
    }
}
