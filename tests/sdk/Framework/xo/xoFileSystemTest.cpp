/*
 * Runs xoFileSystemLocal over temporary folders that the tests fill with loose files and freshly
 * built archives, and compares what it reads, lists and prints with what was written there.
 * Archive tests write their files first and then construct an Fs, since mounting happens in its
 * constructor and its destructor shuts the file system down. Printed lines pass through one global
 * capture, which a StartCapture and Capture pair opens and ends. Constructing an Fs uses that same
 * pair, so a test that checks later output starts its own capture after the mount. Damaged
 * archives are made by patching a good archive's bytes at offsets from a signature found in it,
 * then mounting the result from a second folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/LogCapture.h"
#include "kit/TempDir.h"
#include "sdk/Framework/xo/ZipMaker.h"
#include "xo/xoFile.h"
#include "xo/xoFileSystemLocal.h"
#include "xo/xoHeap.h"
#include "xo/xoMD4.h"
#include "Util/MemoryCeiling.h"

using namespace vesk;

namespace {

// Every line printed from StartCapture to Capture, the trace included.
std::unique_ptr<testkit::LogCapture> sCapture;
// Captures do not nest. A second start builds the new capture first and then destroys the one
// still held, together with its text.
void StartCapture() { sCapture.reset(new testkit::LogCapture); }
// The text is copied out before the reset, because the reset destroys the capture that holds it.
// Without a capture running the result is an empty string.
std::string Capture() {
    const std::string text = sCapture ? sCapture->Text() : std::string();
    sCapture.reset();
    return text;
}
bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// A file system of its own over a temporary resource folder.
struct Fs {
    xoFileSystemLocal fs;
    // Mounting prints, so it runs under its own capture and the lines are kept in initLog. This
    // ends a capture the caller had open.
    explicit Fs(const std::string &base) {
        StartCapture();
        fs.Init(base.c_str());
        initLog = Capture();
    }
    // A test may already have called Shutdown itself, as the mounting test does, so a second
    // Shutdown has to be harmless.
    ~Fs() { fs.Shutdown(false); }
    // Reads a whole file; "<missing>" when not found.
    std::string Read(const char *name, int *lenOut = nullptr) {
        // Starting from null lets the failure branch check that a failed read hands out no buffer.
        void *buf = nullptr;
        int len = fs.ReadFile(name, &buf);
        if (lenOut) *lenOut = len;
        if (len < 0) {
            EXPECT_EQ(buf, nullptr);
            return "<missing>";
        }
        std::string s((const char *)buf, len);
        // ReadFile puts a zero byte after the data and does not count it in the length, so text
        // can be used as a C string. Even a file of length 0 therefore has a buffer to free.
        EXPECT_EQ(((const char *)buf)[len], '\0');
        fs.FreeFile(buf);
        return s;
    }
    // Gives the last path component of each search node, in the order the nodes are searched. A
    // node with no dir is taken to be an archive.
    std::vector<std::string> Order() {
        std::vector<std::string> out;
        for (const searchNode_t *sp = fs.GetSearchList(); sp; sp = sp->next) {
            std::string p = sp->dir ? sp->dir->c_str() : sp->pack->path.c_str();
            // When the path has no slash, rfind gives npos, and npos + 1 wraps to 0, which keeps
            // the whole path.
            out.push_back(p.substr(p.rfind('/') + 1));
        }
        return out;
    }
    std::string initLog;
};

// Gives the same bytes for the same size and seed, so a test can rebuild the data it expects.
// Every seventh byte, from index 0, comes from the generator; the others are letters that change
// every 13 positions, so indexes 1 to 6 are 'a' and 15 to 20 are 'b'. The mix shrinks under
// deflate but not to almost nothing. The seed alters only the generated bytes.
std::string Pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    unsigned x = seed;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        s[i] = char((i % 7 == 0) ? (x >> 16) : ('a' + (i / 13) % 26));
    }
    return s;
}

// Copies the names out, so that they outlive FreeFileList.
std::vector<std::string> Names(xoFileList *list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetNumFiles(); i++) out.push_back(list->GetFile(i));
    return out;
}

}  // namespace

// --- host paths -------------------------------------------------------------

TEST(xoFileSystemHost, BuildOSPathJoinsAndSharesOneBuffer) {
    xoFileSystemLocal fs;
    // Backslashes in the name become slashes, and separators at the end of the base are dropped
    // before one is added. Doubled separators inside the name stay, as the "a//b" case shows.
    EXPECT_STREQ(fs.BuildOSPath("data/", "x\\y.txt"), "data/x/y.txt");
    EXPECT_STREQ(fs.BuildOSPath(nullptr, "x"), "/x");
    EXPECT_STREQ(fs.BuildOSPath("data//", "a//b"), "data/a//b");
    // Both calls return the same pointer, so the second overwrites the first result. A caller that
    // needs a path beyond the next call must copy it.
    const char *first = fs.BuildOSPath("a", "b");
    const char *second = fs.BuildOSPath("c", "d");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "c/d");
    // A path that does not fit is refused, not cut to another name.
    std::string longName(2000, 'n');
    StartCapture();
    EXPECT_STREQ(fs.BuildOSPath("base", longName.c_str()), "");
    // The length counts the joined path: 4 for "base", 1 for the separator and 2000 for the name
    // make 2005. The next check sits on the limit, with 4 + 1 + 1018 = 1023.
    EXPECT_TRUE(Has(Capture(), "ERROR: path of 2005 characters refused (at most 1023)"));
    EXPECT_EQ(strlen(fs.BuildOSPath("base", longName.substr(0, 1018).c_str())), 1023u);
}

TEST(xoFileSystemHost, ListsFilesByExtensionAndFoldersOnly) {
    testkit::TempDir dir;
    dir.Write("A.PKZ", "1");
    dir.Write("b.pkz", "2");
    dir.Write("c.pkzx", "3");
    dir.Write("e.txt", "4");
    // A folder whose name ends in the wanted extension, to show that file listings leave folders
    // out.
    mkdir(dir.File("d.pkz").c_str(), 0755);
    xoList<xoStr> list;
    // The extension is compared without regard to letter case and must end the name, so A.PKZ
    // counts and c.pkzx does not.
    EXPECT_EQ(Sys_ListFiles(dir.Path().c_str(), ".pkz", list), 2);
    std::map<std::string, int> seen;
    for (int i = 0; i < list.Count(); i++) seen[list[i].c_str()]++;
    EXPECT_EQ(seen, (std::map<std::string, int>{{"A.PKZ", 1}, {"b.pkz", 1}}));

    EXPECT_EQ(Sys_ListFiles(dir.Path().c_str(), nullptr, list), 4);
    seen.clear();
    // The filter "/" asks for folders, and "." and ".." come with them. The list still held four
    // files from the call before, so the exact comparison below also shows that each call replaces
    // its contents.
    Sys_ListFiles(dir.Path().c_str(), "/", list);
    for (int i = 0; i < list.Count(); i++) seen[list[i].c_str()]++;
    EXPECT_EQ(seen, (std::map<std::string, int>{{".", 1}, {"..", 1}, {"d.pkz", 1}}));
    EXPECT_EQ(Sys_ListFiles((dir.Path() + "/none").c_str(), "", list), 0);
}

TEST(xoFileSystemHost, CaseCorrectionFindsFileNamesAndCachesListings) {
    testkit::TempDir dir;
    dir.Write("data/maps/e1.map", "map");
    xoFileSystemLocal fs;
    // This switch is static and so shared by every instance; it is set back to false below to keep
    // it from reaching other tests.
    xoFileSystemLocal::fs_caseSensitiveOS = true;
    StartCapture();
    // The copy into an xoStr is needed twice over: BuildOSPath returns its shared buffer, and the
    // open below writes the corrected path back into its argument. The folder part "Maps" is
    // lowered to "maps", while the file name keeps its case as E1.map.
    xoStr path = fs.BuildOSPath((dir.Path() + "/data").c_str(), "Maps/E1.map");
    FILE *fp = fs.OpenOSFileCorrectName(path, "rb");
    std::string log = Capture();
    EXPECT_TRUE(Has(log, "Non-portable: path contains uppercase characters: Maps\n"));
    EXPECT_TRUE(Has(log, "Fixed up to " + dir.Path() + "/data/maps/E1.map\n"));
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    // The name as it stands on disk, e1.map, has replaced E1.map in the caller's path.
    EXPECT_EQ(std::string(path.c_str()), dir.Path() + "/data/maps/e1.map");

    // Folders are never matched in another letter case.
    xoStr wrongFolder((dir.Path() + "/DATA/maps/e1.map").c_str());
    EXPECT_EQ(fs.OpenOSFileCorrectName(wrongFolder, "rb"), nullptr);

    // The cached listing of data/maps is served even after the folder changes.
    dir.Write("data/maps/late.map", "x");
    xoList<xoStr> list;
    // Opening e1.map above already listed this folder, so the cached answer of one file comes back
    // although late.map now exists.
    EXPECT_EQ(fs.ListOSFiles((dir.Path() + "/data/maps").c_str(), "", list), 1);  // files only
    for (int i = 0; i < 6; i++) {
        std::string sub = "data/f" + std::to_string(i);
        mkdir(dir.File(sub).c_str(), 0755);
        // Each new folder adds one more listing to the cache and pushes the older ones towards
        // eviction.
        fs.ListOSFiles(dir.File(sub).c_str(), "", list);
    }
    // Six newer listings evicted it: the host is asked again.
    EXPECT_EQ(fs.ListOSFiles((dir.Path() + "/data/maps").c_str(), "", list), 2);
    xoFileSystemLocal::fs_caseSensitiveOS = false;
    fs.Shutdown(false);
}

TEST(xoFileSystemHost, OpenOSFileRefusesFolders) {
    testkit::TempDir dir;
    mkdir(dir.File("folder").c_str(), 0755);
    xoFileSystemLocal fs;
    // On Linux, fopen with "rb" can succeed on a folder and fail only when read, so a null result
    // here means the folder was recognised as one.
    EXPECT_EQ(fs.OpenOSFile(dir.File("folder").c_str(), "rb"), nullptr);
    EXPECT_EQ(fs.OpenOSFile(dir.File("missing").c_str(), "rb"), nullptr);
}

// --- search list and archives ------------------------------------------------

TEST(xoFileSystem, MountsArchivesInOrderAndLooseFilesShadowThem) {
    testkit::TempDir dir;
    ASSERT_TRUE(zipmaker::Write(dir.File("A.pkz"), {{"shared.txt", "from A"}, {"onlyA.txt", "A!"}}));
    ASSERT_TRUE(zipmaker::Write(dir.File("b.pkz"), {{"shared.txt", "from b"}, {"loose.txt", "archived"}}));
    // A valid zip under another extension. The search order checked below has no node for it, so
    // the extension decides what is mounted.
    ASSERT_TRUE(zipmaker::Write(dir.File("notzip.pk"), {{"x", "y"}}));
    dir.Write("loose.txt", "on disk");
    std::string base = dir.Path();
    Fs f(base);
    // The whole log is compared, so one extra warning during a normal mount fails the test.
    EXPECT_EQ(f.initLog,
              "------ Initializing File System ------\nfile system initialized.\n"
              "--------------------------------------\n");
    std::string baseName = base.substr(base.rfind('/') + 1);
    // The folder itself is searched first, then the archives from the last name to the first. That
    // is why shared.txt comes from b.pkz and not from A.pkz.
    EXPECT_EQ(f.Order(), (std::vector<std::string>{baseName, "b.pkz", "A.pkz"}));
    EXPECT_TRUE(f.fs.IsInitialized());
    EXPECT_EQ(f.fs.GetOSMask(), -1);

    EXPECT_EQ(f.Read("shared.txt"), "from b");
    EXPECT_EQ(f.Read("onlyA.txt"), "A!");
    EXPECT_EQ(f.Read("loose.txt"), "on disk");
    // Loose files are looked up on disk at each read. Once the file is deleted, the same name
    // falls through to the archive without a remount.
    unlink(dir.File("loose.txt").c_str());
    EXPECT_EQ(f.Read("loose.txt"), "archived");
    EXPECT_TRUE(f.fs.FileIsInPAK("/loose.txt"));
    EXPECT_FALSE(f.fs.FileIsInPAK("nothere.txt"));

    // A second Init with the same path adds nothing; another letter case adds a record.
    StartCapture();
    f.fs.Init(base.c_str());
    f.fs.AddGameDirectory(base.c_str());
    Capture();
    EXPECT_EQ(f.Order().size(), 3u);
    f.fs.Shutdown(false);
    EXPECT_FALSE(f.fs.IsInitialized());
}

TEST(xoFileSystem, EveryEntryReadsBackByteForByte) {
    testkit::TempDir dir;
    // The third field asks for deflate when true and plain storage when false. The names mix
    // letter cases and both separators, so the lookups below depend on names being normalised.
    std::vector<zipmaker::Entry> entries = {
        {"stored.bin", Pattern(3000, 1), false},
        {"Scripts/A.LUA", "print('hello')\n", true},
        {"Maps\\LEVEL1.MAP", Pattern(70000, 2), true},
        {"deep/er/still/Deeper.dat", Pattern(100, 3), true},
        {"empty.txt", "", true},
        {"maps/sub/", "", false},
        {"big.raw", Pattern(3000000, 4), false},
        {"Big/Deflated.bin", Pattern(2500000, 6), true},
    };
    ASSERT_TRUE(zipmaker::Write(dir.File("content.pkz"), entries));
    Fs f(dir.Path());
    const char *lookups[] = {"stored.bin", "scripts/a.lua", "maps/level1.map", "DEEP/ER/STILL/deeper.DAT",
                             "empty.txt", "big.raw", "big/deflated.bin"};
    // Pairs each lookup with its index in entries. Index 5 is skipped because it is a folder
    // record, so lookups[5], "big.raw", belongs to entries[6].
    const int sources[] = {0, 1, 2, 3, 4, 6, 7};
    for (int i = 0; i < 7; i++) EXPECT_EQ(f.Read(lookups[i]), entries[sources[i]].data) << lookups[i];
    EXPECT_EQ(f.Read("Scripts\\A.LUA"), "print('hello')\n");
    EXPECT_EQ(f.Read("/scripts/a.lua"), "print('hello')\n");

    int len = 0;
    // An empty entry reads as length 0 with a buffer, which keeps it apart from a missing one,
    // where the length is negative.
    EXPECT_EQ(f.Read("empty.txt", &len), "");
    EXPECT_EQ(len, 0);
    // With a null buffer pointer ReadFile returns the length and hands out no data.
    EXPECT_EQ(f.fs.ReadFile("big.raw", nullptr), 3000000);

    // Hash buckets: the stored name is lowered and shares a bucket with other extensions.
    EXPECT_EQ(f.fs.HashFileName("Maps\\LEVEL1.MAP"), f.fs.HashFileName("maps/level1.txt"));
    // Letter case and separator style do not count in the comparison, and 0 means equal. A name
    // that is one character longer than the other compares as 1.
    EXPECT_EQ(f.fs.FilenameCompare("maps/level1.map", "MAPS\\Level1.MAP"), 0);
    EXPECT_EQ(f.fs.FilenameCompare("maps/level1.map", "maps/level1.ma"), 1);
}

TEST(xoFileSystem, TwoHandlesOnOneEntryReadIndependently) {
    testkit::TempDir dir;
    std::string data = Pattern(70000, 9);
    ASSERT_TRUE(zipmaker::Write(dir.File("a.pkz"), {{"e.bin", data}}));
    Fs f(dir.Path());
    xoFile *a = f.fs.OpenFileRead("e.bin");
    xoFile *b = f.fs.OpenFileRead("e.bin");
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a->GetName(), "e.bin");
    // The full path of an archived file is the archive's path, a slash and the entry name.
    EXPECT_EQ(std::string(a->GetFullPath()), dir.File("a.pkz") + "/e.bin");
    std::string ra(100, '\0'), rb(200, '\0');
    EXPECT_EQ(a->Read(&ra[0], 100), 100);
    EXPECT_EQ(b->Read(&rb[0], 200), 200);
    EXPECT_EQ(a->Read(&ra[0], 100), 100);
    // The first read of a took bytes 0 to 99. This one continues at 100 although b read 200 bytes
    // of the same entry in between, so each handle keeps its own position.
    EXPECT_EQ(ra, data.substr(100, 100));
    EXPECT_EQ(rb, data.substr(0, 200));
    EXPECT_EQ(a->Tell(), 200);

    // Seeking an archive entry reopens it and reads forward.
    EXPECT_EQ(a->Seek(0, SEEK_FROM_START), 0);
    EXPECT_EQ(a->Tell(), 0);
    // The entry is 70000 bytes long, so a target of 100000 is refused. The handle stays usable, as
    // the next seek shows.
    EXPECT_EQ(a->Seek(100000, SEEK_FROM_START), -1);
    EXPECT_EQ(a->Seek(40000, SEEK_FROM_START), 0);
    EXPECT_EQ(a->Read(&ra[0], 100), 100);
    EXPECT_EQ(ra, data.substr(40000, 100));
    // The position is 40100 after the seek to 40000 and the read of 100, so going back 140 gives
    // 39960.
    EXPECT_EQ(a->Seek(-140, SEEK_FROM_CURRENT), 0);
    EXPECT_EQ(a->Tell(), 39960);
    // An offset from the end counts backwards as a positive number: 70000 - 10 = 69990.
    EXPECT_EQ(a->Seek(10, SEEK_FROM_END), 0);
    EXPECT_EQ(a->Tell(), 69990);
    EXPECT_EQ(a->Seek(-1, SEEK_FROM_CURRENT), 0);
    EXPECT_EQ(a->Tell(), 69989);
    StartCapture();
    EXPECT_EQ(a->Seek(0, (fsOrigin_t)7), -1);
    EXPECT_EQ(a->Write("x", 1), 0);
    EXPECT_TRUE(Has(Capture(), "xoFile_InZip::Write: cannot write to the zipped file e.bin"));

    // Handles report to the one global file system.
    fileSystem->ResetReadCount();
    EXPECT_EQ(b->Read(&rb[0], 200), 200);
    EXPECT_EQ(fileSystem->GetReadCount(), 200);
    f.fs.CloseFile(a);
    f.fs.CloseFile(b);
}

// Only the archives read last stay open between reads: reading across more
// archives than that, an entry opened before its archive was let go still
// reads to its end, and a remount finds an archive replaced on disk.
TEST(xoFileSystem, ArchivesReadInTurnStayRightAsTheOpenOnesChange) {
    testkit::TempDir dir;
    const int kArchives = 7;
    std::vector<std::string> data;
    for (int i = 0; i < kArchives; i++) {
        // Length and seed both depend on the index, so bytes read from the wrong archive cannot
        // pass for the right ones.
        data.push_back(Pattern(50000 + 1000 * i, unsigned(i)));
        char name[16];
        snprintf(name, sizeof name, "p%d.pkz", i);
        ASSERT_TRUE(zipmaker::Write(dir.File(name), {{"own" + std::to_string(i) + ".bin", data.back()}}));
    }
    Fs f(dir.Path());
    xoFile *held = f.fs.OpenFileRead("own0.bin");
    ASSERT_TRUE(held);
    std::string part(1000, '\0');
    // Leaves the handle partway through its entry, so that the later read has to continue a
    // started stream and not begin a new one.
    EXPECT_EQ(held->Read(&part[0], 1000), 1000);
    for (int round = 0; round < 3; round++)
        for (int i = kArchives - 1; i >= 0; i--)
            EXPECT_EQ(f.Read(("own" + std::to_string(i) + ".bin").c_str()), data[size_t(i)]) << "archive " << i;
    // Starts at 1, so p0.pkz is the archive that was read longest ago when the held handle goes
    // on.
    for (int i = 1; i < kArchives; i++) f.Read(("own" + std::to_string(i) + ".bin").c_str());
    std::string rest(data[0].size() - 1000, '\0');
    EXPECT_EQ(held->Read(&rest[0], int(rest.size())), int(rest.size()));
    EXPECT_EQ(part + rest, data[0]);
    f.fs.CloseFile(held);

    // Written under a name that does not end in .pkz and then renamed over the old archive, so
    // p0.pkz is replaced as a whole and not rewritten in place.
    ASSERT_TRUE(zipmaker::Write(dir.File("p0.pkz.new"), {{"own0.bin", "replaced"}}));
    ASSERT_EQ(rename(dir.File("p0.pkz.new").c_str(), dir.File("p0.pkz").c_str()), 0);
    f.fs.Restart();
    EXPECT_EQ(f.Read("own0.bin"), "replaced");
    EXPECT_EQ(f.Read("own6.bin"), data[6]);
}

TEST(xoFileSystem, ArchiveEntriesReadWholeInPiecesAndAfterSeeksAlike) {
    // Sizes about the reader's 256 KB chunk of compressed input; text that
    // packs well and noise that does not; deflated and stored.
    testkit::TempDir dir;
    std::vector<zipmaker::Entry> entries;
    // A stored entry takes as much input as it has data: 262144 bytes fill one chunk exactly,
    // 262145 leave a single byte for a second, and 700001 need three.
    const size_t sizes[] = {1, 4095, 262144, 262145, 700001};
    for (size_t k = 0; k < 5; k++) {
        std::string text;
        while (text.size() < sizes[k]) text += "camera path " + std::to_string(text.size()) + "\n";
        // The loop stops at or past the wanted size, so the text is cut to the exact length.
        text.resize(sizes[k]);
        entries.push_back({"text" + std::to_string(k) + ".txt", text, true});
        entries.push_back({"noise" + std::to_string(k) + ".bin", Pattern(sizes[k], unsigned(k)), true});
        entries.push_back({"stored" + std::to_string(k) + ".bin", Pattern(sizes[k], unsigned(k + 9)), false});
    }
    ASSERT_TRUE(zipmaker::Write(dir.File("a.pkz"), entries));
    Fs f(dir.Path());
    for (const zipmaker::Entry &e : entries) {
        SCOPED_TRACE(e.name);
        // Compared inside EXPECT_TRUE, so a mismatch does not print up to 700001 bytes.
        EXPECT_TRUE(f.Read(e.name.c_str()) == e.data);
        xoFile *file = f.fs.OpenFileRead(e.name.c_str());
        ASSERT_NE(file, nullptr);
        std::string pieces;
        // The chunk size does not divide 262144, so reads end at changing places relative to the
        // reader's input chunks and some of them cross a boundary.
        char chunk[7919];
        for (int got; (got = file->Read(chunk, sizeof(chunk))) > 0;) pieces.append(chunk, size_t(got));
        EXPECT_TRUE(pieces == e.data);
        EXPECT_EQ(file->Read(chunk, 1), 0);  // at the end
        // For the one-byte entry the middle is 0, which makes this a seek back to the start. For
        // 700001 bytes it is 350000, leaving 350001 to read.
        const long middle = long(e.data.size() / 2);
        EXPECT_EQ(file->Seek(middle, SEEK_FROM_START), 0);
        std::string rest(e.data.size() - size_t(middle), '\0');
        EXPECT_EQ(file->Read(&rest[0], int(rest.size())), int(rest.size()));
        EXPECT_TRUE(rest == e.data.substr(size_t(middle)));
        f.fs.CloseFile(file);
    }
}

TEST(xoFileSystem, AnEntryWhoseDataOutgrowsItsDeclaredSizeFailsItsCrc) {
    // The directory says 1,000 bytes of a 5,000-byte stream: the reader stops
    // at the declared size and the CRC, taken over the whole, disagrees.
    testkit::TempDir dir;
    std::string path = dir.File("tmp.zip");
    ASSERT_TRUE(zipmaker::Write(path, {{"ok.txt", "fine"}, {"bad.txt", Pattern(5000, 5)}}));
    std::string b = testkit::ReadWholeFile(path);
    // Adding 4 steps past the first signature, so the second search finds the record of bad.txt,
    // the second entry written.
    size_t c2 = zipmaker::FindSignature(b, zipmaker::kCentralHeader,
                                        zipmaker::FindSignature(b, zipmaker::kCentralHeader) + 4);
    // The uncompressed size is at offset 24 of a central record and at offset 22 of a local
    // header. Both are changed so that the two agree. The local search starts at 4 to pass the
    // first header at offset 0.
    zipmaker::Put32(b, c2 + 24, 1000u);
    zipmaker::Put32(b, zipmaker::FindSignature(b, zipmaker::kLocalHeader, 4) + 22, 1000u);  // the same in its header
    testkit::TempDir res;
    res.Write("x.pkz", b);
    Fs f(res.Path());
    StartCapture();
    EXPECT_EQ(f.Read("bad.txt"), "<missing>");
    EXPECT_TRUE(Has(Capture(), "bad.txt is damaged (CRC mismatch)"));
    EXPECT_EQ(f.Read("ok.txt"), "fine");
}

TEST(xoFileSystem, ReadFileEdgeCases) {
    testkit::TempDir dir;
    dir.Write("zero.txt", "");
    dir.Write("text.txt", "abc");
    mkdir(dir.File("folder").c_str(), 0755);
    {
        xoFileSystemLocal fs;
        // Neither starting value is one that a failed read should leave, so the checks below show
        // that ReadFile resets the buffer and the stamp even before Init.
        void *buf = (void *)1;
        unsigned int stamp = 5;
        StartCapture();
        EXPECT_EQ(fs.ReadFile("text.txt", &buf, &stamp), -1);
        std::string log = Capture();
        // One ReadFile call prints the complaint twice, and the exact comparison pins that.
        EXPECT_EQ(log, "Filesystem call made without initialization\nFilesystem call made without initialization\n");
        EXPECT_EQ(buf, nullptr);
        EXPECT_EQ(stamp, 0xFFFFFFFFu);
    }
    Fs f(dir.Path());
    int len = -5;
    EXPECT_EQ(f.Read("zero.txt", &len), "");
    EXPECT_EQ(len, 0);
    EXPECT_EQ(f.Read("missing.txt"), "<missing>");
    // A folder's name gives the same result as a missing file, not an empty one.
    EXPECT_EQ(f.Read("folder"), "<missing>");
    EXPECT_EQ(f.fs.ReadFile("text.txt", nullptr), 3);
    unsigned int stamp = 1;
    void *buf = nullptr;
    EXPECT_EQ(f.fs.ReadFile("text.txt", &buf, &stamp), 3);
    // A successful read gives a stamp of 0, against 0xFFFFFFFF for the failed read above.
    EXPECT_EQ(stamp, 0u);
    f.fs.FreeFile(buf);

    StartCapture();
    EXPECT_EQ(f.fs.ReadFile("", &buf), -1);
    f.fs.FreeFile(nullptr);
    EXPECT_EQ(f.fs.ReadFile(nullptr, &buf), -1);
    // Writing by content name is refused here, and so are the write and append modes below even
    // though text.txt exists.
    EXPECT_EQ(f.fs.WriteFile("out.txt", "x", 1), -1);
    EXPECT_EQ(f.fs.OpenFileByMode("text.txt", FS_WRITE), nullptr);
    EXPECT_EQ(f.fs.OpenFileByMode("text.txt", FS_APPEND), nullptr);
    EXPECT_EQ(f.fs.OpenFileByMode("text.txt", (fsMode_t)3), nullptr);
    EXPECT_EQ(f.fs.OpenFileByMode("text.txt", (fsMode_t)7), nullptr);
    std::string log = Capture();
    EXPECT_TRUE(Has(log, "xoFileSystemLocal::ReadFile with empty name\n"));
    EXPECT_TRUE(Has(log, "xoFileSystemLocal::FreeFile( NULL )\n"));
    EXPECT_TRUE(Has(log, "Failed to open out.txt\n"));
    EXPECT_TRUE(Has(log, "xoFileSystemLocal::OpenFileByMode: bad mode"));
    xoFile *file = f.fs.OpenFileByMode("text.txt", FS_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Length(), 3);
    f.fs.CloseFile(file);
}

TEST(xoFileSystem, ContentNamesNeverReachOutsideTheResourceFolder) {
    testkit::TempDir outside;
    outside.Write("secret.txt", "secret");
    outside.Write("res/inside.txt", "inside");
    ASSERT_TRUE(zipmaker::Write(outside.File("res/a.pkz"), {{"x/y.txt", "zipped"}}));
    ASSERT_EQ(symlink(outside.File("secret.txt").c_str(), outside.File("res/link.txt").c_str()), 0);
    // A link to the parent of the resource folder, so up/secret.txt names a real file without any
    // ".." in it.
    ASSERT_EQ(symlink(outside.Path().c_str(), outside.File("res/up").c_str()), 0);
    Fs f(outside.File("res"));
    // Kept in a named string because the table below stores its c_str().
    std::string absolute = outside.File("secret.txt");

    struct Case {
        const char *name;
        bool printsError;
    } refused[] = {
        {"../secret.txt", true}, {"x/../../secret.txt", true}, {"..\\secret.txt", true},
        {"c::d", true},          {"//etc/passwd", true},       {"\\\\server\\share", true},
        {"C:\\secret.txt", true}, {"link.txt", true},          {"up/secret.txt", true},
        {absolute.c_str(), true},          {"", false},
    };
    for (auto &c : refused) {
        StartCapture();
        EXPECT_EQ(f.Read(c.name), "<missing>") << c.name;
        std::string log = Capture();
        // Names that try to leave the folder must print an error. The empty name must not print
        // one, though it is not found either.
        EXPECT_EQ(Has(log, "ERROR:"), c.printsError) << c.name << ": " << log;
    }
    EXPECT_EQ(f.Read("inside.txt"), "inside");
    // One leading slash means the top of the resource folder, whereas the full path of secret.txt
    // in the table is refused.
    EXPECT_EQ(f.Read("/inside.txt"), "inside");
    EXPECT_EQ(f.Read("x/y.txt"), "zipped");
    StartCapture();
    // The name would come back to the existing entry x/y.txt, yet a parent step is refused even
    // when the result stays inside.
    EXPECT_FALSE(f.fs.FileIsInPAK("x/../x/y.txt"));
    Capture();
}

// --- damaged archives --------------------------------------------------------

namespace {
// Returns the bytes of a two-entry archive. The tests patch the second entry, bad.txt, and expect
// ok.txt, the first, to survive, so the order matters. EXPECT is used because ASSERT cannot appear
// in a function that returns a value.
std::string GoodArchive(const testkit::TempDir &dir) {
    std::string path = dir.File("tmp.zip");
    EXPECT_TRUE(zipmaker::Write(path, {{"ok.txt", "fine"}, {"bad.txt", Pattern(5000, 5)}}));
    return testkit::ReadWholeFile(path);
}
}  // namespace

TEST(xoFileSystem, DamagedArchivesPrintAndTheEntryIsNotFound) {
    testkit::TempDir dir;
    std::string good = GoodArchive(dir);
    size_t central = zipmaker::FindSignature(good, zipmaker::kCentralHeader);
    size_t secondCentral = zipmaker::FindSignature(good, zipmaker::kCentralHeader, central + 4);
    size_t secondLocal = zipmaker::FindSignature(good, zipmaker::kLocalHeader, 4);
    size_t end = zipmaker::FindSignature(good, zipmaker::kEndOfCentral);
    // A signature that was not found would be npos, and the offsets added to it below would patch
    // the wrong place.
    ASSERT_TRUE(central != std::string::npos && secondCentral != std::string::npos &&
                secondLocal != std::string::npos && end != std::string::npos);

    struct Case {
        const char *what;
        std::string bytes;
        bool okFound;
    };
    std::vector<Case> cases;
    cases.push_back({"garbage", std::string(500, 'g'), false});
    cases.push_back({"truncated", good.substr(0, good.size() / 2), false});
    cases.push_back({"empty file", "", false});
    {
        std::string b = good;  // entry count far beyond what the archive can hold
        // The end record holds the entry count twice, for this disk at offset 8 and in total at
        // offset 10. Both are set so that they still agree.
        zipmaker::Put16(b, end + 8, 0xFFFF);
        zipmaker::Put16(b, end + 10, 0xFFFF);
        cases.push_back({"huge entry count", b, false});
    }
    {
        std::string b = good;  // deflated data overwritten: CRC mismatch or inflate error
        // The local header has 30 fixed bytes and the name bad.txt takes 7, so offset 40 lies
        // beyond both. The header stays intact and the damage shows only when the entry is read.
        for (size_t i = secondLocal + 40; i < secondLocal + 200; i++) b[i] = char(i * 7);
        cases.push_back({"corrupt data", b, true});
    }
    {
        std::string b = good;  // claims 2 GB uncompressed
        // This is 2147483632, sixteen below 2 GiB, so it is still positive in a signed 32-bit
        // integer.
        zipmaker::Put32(b, secondCentral + 24, 0x7FFFFFF0u);
        cases.push_back({"huge size", b, true});
    }
    {
        std::string b = good;  // local header destroyed: the entry cannot be opened
        zipmaker::Put32(b, secondLocal, 0x12345678u);
        cases.push_back({"bad local header", b, true});
    }
    {
        std::string b = good;  // unknown compression method
        zipmaker::Put16(b, secondCentral + 10, 99);
        cases.push_back({"method 99", b, true});
    }
    {
        std::string b = good;  // second central record broken: the scan stops there
        // ok.txt comes from the first record, which is scanned before the broken one, so it stays
        // readable.
        zipmaker::Put32(b, secondCentral, 0);
        cases.push_back({"broken central record", b, true});
    }
    {
        std::string b = good;  // a name length that runs past the directory
        // Offset 28 of a central record is the name length, and 65535 runs far past the end of
        // this small archive.
        zipmaker::Put16(b, secondCentral + 28, 0xFFFF);
        cases.push_back({"long name", b, true});
    }
    {
        // Declares 60 MB for about 2.5 MB of real data: within deflate's ratio, so only reading tells.
        std::string path = dir.File("lie.zip");
        ASSERT_TRUE(zipmaker::Write(path, {{"ok.txt", "fine"}, {"bad.txt", Pattern(2500000, 8)}}));
        std::string b = testkit::ReadWholeFile(path);
        size_t c2 = zipmaker::FindSignature(b, zipmaker::kCentralHeader,
                                            zipmaker::FindSignature(b, zipmaker::kCentralHeader) + 4);
        // Sixty million bytes from about 2.5 million is a ratio near 24, and deflate can exceed
        // 1000, so the declared size alone looks possible.
        zipmaker::Put32(b, c2 + 24, 60000000u);
        cases.push_back({"lying size", b, true});
    }
    for (auto &c : cases) {
        testkit::TempDir res;
        res.Write("x.pkz", c.bytes);
        Fs f(res.Path());
        StartCapture();
        std::string bad = f.Read("bad.txt");
        std::string ok = f.Read("ok.txt");
        // Some damage is noticed at the mount and some only at the read, so both logs are joined
        // before looking for the error.
        std::string log = f.initLog + Capture();
        EXPECT_EQ(bad, "<missing>") << c.what;
        EXPECT_EQ(ok, c.okFound ? "fine" : "<missing>") << c.what;
        EXPECT_TRUE(Has(log, "ERROR")) << c.what << ": " << log;
    }
}

// --- listing -------------------------------------------------------------------

TEST(xoFileSystemList, ListsLooseFilesAndArchiveEntriesOnce) {
    testkit::TempDir dir;
    dir.Write("maps/loose.map", "1");
    dir.Write("maps/e1.map", "loose copy");
    dir.Write("maps/pic.tga", "t");
    dir.Write("maps/pic.jpg", "j");
    mkdir(dir.File("maps/diskdir").c_str(), 0755);
    ASSERT_TRUE(zipmaker::Write(dir.File("a.pkz"),
                                {{"maps/e1.map", "a"}, {"maps/sub/e2.map", "b"}, {"maps/sub/", "", false},
                                 {"maps/z.map", "z"}, {"other/o.map", "o"}}));
    ASSERT_TRUE(zipmaker::Write(dir.File("b.pkz"), {{"maps/z.map", "z2"}, {"maps/a.map", "a2"}}));
    Fs f(dir.Path());

    xoFileList *list = f.fs.ListFiles("maps", ".map", true);
    // e1.map is both on disk and in a.pkz, and z.map is in both archives, yet each is named once.
    // sub/e2.map is left out because this listing does not go into subfolders.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.map", "e1.map", "loose.map", "z.map"}));
    EXPECT_STREQ(list->GetBasePath(), "maps");
    f.fs.FreeFileList(list);

    // The fourth argument puts the folder in front of each name.
    list = f.fs.ListFiles("maps", ".map", true, true);
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"maps/a.map", "maps/e1.map", "maps/loose.map", "maps/z.map"}));
    f.fs.FreeFileList(list);

    list = f.fs.ListFiles("maps", "/", true);
    // diskdir comes from the disk and sub from the archive, so folders of both kinds end up in one
    // sorted list.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"diskdir", "sub"}));
    f.fs.FreeFileList(list);

    list = f.fs.ListFiles("maps", ".tga|.jpg", true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"pic.jpg", "pic.tga"}));
    f.fs.FreeFileList(list);

    // Unsorted: the search list's order, the directory first.
    list = f.fs.ListFiles("maps", ".map", false);
    std::vector<std::string> names = Names(list);
    ASSERT_EQ(names.size(), 4u);
    // The first two names come from the host folder, whose order is not fixed, so they are
    // compared as a set. The archive names after them have a known order.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2),
              (std::set<std::string>{"e1.map", "loose.map"}));
    EXPECT_EQ(names[2], "z.map");  // b.pkz in its directory order, before a.pkz
    EXPECT_EQ(names[3], "a.map");
    f.fs.FreeFileList(list);

    // ".map|" adds an empty filter that every archive entry satisfies.
    list = f.fs.ListFiles("other", ".tga|", true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"o.map"}));
    f.fs.FreeFileList(list);

    list = f.fs.ListFilesTree("maps", ".map", false);
    names = Names(list);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "maps/sub/e2.map");  // subfolders first
    // The four files directly in maps and the one in maps/sub make five.
    EXPECT_EQ(names.size(), 5u);
    f.fs.FreeFileList(list);
    f.fs.FreeFileList(nullptr);

    StartCapture();
    // A refused folder still gives a list object, empty but not null, which has to be freed like
    // the others.
    list = f.fs.ListFiles("../", ".map", true);
    EXPECT_TRUE(Has(Capture(), "ERROR"));
    EXPECT_EQ(list->GetNumFiles(), 0);
    f.fs.FreeFileList(list);

    xoList<xoStr> exts;
    f.fs.GetExtensionList(".a||.b|", exts);
    // Three separators give four parts, and the empty ones between and after them are kept.
    ASSERT_EQ(exts.Count(), 4);
    EXPECT_STREQ(exts[0].c_str(), ".a");
    EXPECT_STREQ(exts[1].c_str(), "");
    EXPECT_STREQ(exts[2].c_str(), ".b");
    EXPECT_STREQ(exts[3].c_str(), "");
}

TEST(xoFileSystem, SearchFlagsChecksumsAndReferencedArchives) {
    testkit::TempDir dir;
    ASSERT_TRUE(zipmaker::Write(dir.File("a.pkz"), {{"both.txt", "zipped"}, {"folder/", "", false}}));
    ASSERT_TRUE(zipmaker::Write(dir.File("empty.pkz"), {{"only/", "", false}}));
    dir.Write("both.txt", "loose");
    Fs f(dir.Path());
    const pack_t *a = nullptr, *empty = nullptr;
    for (const searchNode_t *sp = f.fs.GetSearchList(); sp; sp = sp->next) {
        if (!sp->pack) continue;
        if (Has(sp->pack->path.c_str(), "empty.pkz")) empty = sp->pack;
        else a = sp->pack;
    }
    ASSERT_TRUE(a && empty);
    EXPECT_EQ((unsigned)empty->checksum, 0xC6F640B7u);  // no non-empty entry: the empty block's checksum
    EXPECT_FALSE(a->referenced);

    auto readAll = [](xoFile *file) {
        std::string s(file->Length(), '\0');
        file->Read(&s[0], file->Length());
        return s;
    };
    // Flag 1 searches folders and flag 2 searches archives. That is how the zipped copy is reached
    // below although the loose file comes first in the search order.
    xoFile *file = f.fs.OpenFileReadFlags("both.txt", 1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(file), "loose");
    f.fs.CloseFile(file);
    int checksum = 0;
    file = f.fs.OpenFileReadFlags("both.txt", 2 | 4, &checksum);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(file), "zipped");
    // The last argument receives the checksum of the archive the file came from, not that of the
    // file itself.
    EXPECT_EQ(checksum, a->checksum);
    EXPECT_FALSE(a->referenced);  // flag 4 leaves it alone
    f.fs.CloseFile(file);
    file = f.fs.OpenFileReadFlags("both.txt", 2);
    // Opening from an archive without flag 4 marks it as referenced.
    EXPECT_TRUE(a->referenced);
    int whole = f.fs.GetFileChecksum(file);
    // The file checksum covers the entry's uncompressed contents, here the six bytes of "zipped".
    EXPECT_EQ((unsigned)whole, MD4_BlockChecksum("zipped", 6));
    f.fs.CloseFile(file);
    EXPECT_EQ(f.fs.FindPakForFileChecksum("both.txt", whole, false), a);
    // The checksum must match as well as the name, so a value one higher finds no archive.
    EXPECT_EQ(f.fs.FindPakForFileChecksum("both.txt", whole + 1, false), nullptr);

    EXPECT_TRUE(f.fs.FileAllowedFromDir("x.cfg"));
    EXPECT_TRUE(f.fs.FileAllowedFromDir("savegames/a.save"));
    // The ending has to be ".cfg" with its dot, and the next check shows that letter case counts.
    EXPECT_FALSE(f.fs.FileAllowedFromDir(".scriptcfg"));
    EXPECT_FALSE(f.fs.FileAllowedFromDir("x.CFG"));
}

// One file under many spellings of its name is one file: "./" and doubled
// separators reach the same loose file, any letter case the same archive
// entry, and each gives it one identity; two files never share one, and a
// name that reaches nothing has none.
TEST(xoFileSystem, EverySpellingOfAFilesNameGivesItsOneIdentity) {
    testkit::TempDir dir;
    dir.Write("loose.pvr", "loose");
    dir.Write("other.pvr", "other");
    mkdir(dir.File("sub").c_str(), 0755);
    dir.Write("sub/deep.pvr", "deep");
    ASSERT_TRUE(zipmaker::Write(dir.File("pack.pkz"), {{"entry.pvr", "zipped"}, {"second.pvr", "second"}}));
    Fs f(dir.Path());
    const struct {
        const char *file;
        std::vector<const char *> spellings;
    } files[] = {
        {"loose.pvr", {"./loose.pvr", ".//loose.pvr", "././loose.pvr", "/loose.pvr"}},
        {"sub/deep.pvr", {"sub//deep.pvr", "./sub/./deep.pvr"}},
        {"entry.pvr", {"ENTRY.PVR", "Entry.pvr", "entry.PVR"}},
        {"second.pvr", {"SECOND.pvr"}},
        {"other.pvr", {}},
    };
    std::set<std::string> identities;
    for (const auto &file : files) {
        std::string identity;
        ASSERT_TRUE(f.fs.FileIdentity(file.file, identity)) << file.file;
        EXPECT_FALSE(identity.empty());
        // The insert reports false when an earlier file already has this identity, which would
        // mean that two files share one.
        EXPECT_TRUE(identities.insert(identity).second) << file.file << " shares " << identity;
        for (const char *spelling : file.spellings) {
            std::string same;
            EXPECT_TRUE(f.fs.FileIdentity(spelling, same)) << spelling;
            EXPECT_EQ(same, identity) << spelling;
        }
    }
    // Starts non-empty to show that a failed lookup clears the caller's string.
    std::string none = "stale";
    EXPECT_FALSE(f.fs.FileIdentity("missing.pvr", none));
    EXPECT_TRUE(none.empty());
    StartCapture();
    EXPECT_FALSE(f.fs.FileIdentity("../loose.pvr", none));
    EXPECT_TRUE(Has(Capture(), "refused '../loose.pvr' (parent folder)"));
}

// A read the game's memory ceiling has no room for is refused before its
// buffer is taken or anything inflated, with a line naming it, and passes
// the ceiling all the same; one that fits is read.
TEST(xoFileSystem, AReadTheMemoryCeilingHasNoRoomForIsRefusedFirst) {
    testkit::TempDir dir;
    // 8 << 20 is 8388608, the size the refusal must print. Zeros deflate to very little, so for
    // the archived copy the refusal has to go by the uncompressed size.
    const std::string zeros(8 << 20, '\0');
    ASSERT_TRUE(zipmaker::Write(dir.File("pack.pkz"), {{"zeros.bin", zeros}, {"small.txt", "small"}}));
    dir.Write("loose.bin", zeros);
    Fs f(dir.Path());
    // The ceiling this test sets goes back as it ends, whatever fails.
    struct Ceiling {
        Ceiling() {
            MemoryCeiling::LookAtProcessNow();
            // The room is 4 MiB above what is already held, too little for the 8 MiB files and
            // plenty for small.txt. The file system is mounted before this, so its own memory does
            // not use up the room.
            MemoryCeiling::SetCeiling(MemoryCeiling::Held() + (4 << 20));
            MemoryCeiling::Rearm();
        }
        ~Ceiling() {
            MemoryCeiling::SetCeiling(0);
            MemoryCeiling::Rearm();
        }
    };
    // Held by pointer so that the ceiling can be lifted before the last read, while an early
    // return still restores it.
    std::unique_ptr<Ceiling> ceiling(new Ceiling);
    for (const char *name : {"zeros.bin", "loose.bin"}) {
        SCOPED_TRACE(name);
        StartCapture();
        EXPECT_EQ(f.Read(name), "<missing>");
        const std::string log = Capture();
        EXPECT_TRUE(Has(log, std::string("ERROR: xoFileSystemLocal::ReadFile: ")));
        EXPECT_TRUE(Has(log, std::string(name) + " is 8388608 bytes, more than the game's memory ceiling of "))
            << log;
        EXPECT_TRUE(MemoryCeiling::Passed());
        // The ceiling counts as passed because of the size asked for, while the memory taken stays
        // below it, since the refused buffer was never allocated.
        EXPECT_LT(MemoryCeiling::Taken(), MemoryCeiling::Ceiling());
        // Rearmed so that the check of Passed in the next round depends on that round's own read.
        MemoryCeiling::Rearm();
    }
    EXPECT_EQ(f.Read("small.txt"), "small");
    ceiling.reset();
    // The entry refused above now reads in full, so the ceiling was the reason for the refusal and
    // the refusal left nothing behind.
    EXPECT_EQ(f.Read("zeros.bin"), zeros);
}
