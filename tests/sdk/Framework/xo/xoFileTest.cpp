/*
 * Checks file handles over memory, disk and bit messages, which share the same read, write, seek
 * and tell calls. The tests write known bytes, then compare the returned counts, position, length
 * and contents. A handle is in either write or read mode, and a call in the wrong mode returns 0.
 * Memory and disk handles also print a message then, so output is captured around those calls. One
 * stdout capture must end before the next begins, because gtest allows only one at a time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/LogCapture.h"
#include "kit/TempDir.h"
#include "xo/xoBitMsg.h"
#include "xo/xoFile.h"
#include "xo/xoFileSystemLocal.h"

using namespace vesk;

namespace {
// Takes the length from the handle rather than from the terminator, so a wrong Length() shows up
// as wrong text. The handle must still hold a buffer, since GetDataPtr returns null after Clear.
std::string Content(xoFile_Memory &f) { return std::string(f.GetDataPtr(), f.Length()); }
bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }
}  // namespace

TEST(xoFile, DefaultNames) {
    xoFile_Permanent disk;
    xoFile_InZip zipped;
    xoFile_Memory memory;
    xoFile_Memory named("notes");
    xoBitMsg msg;
    xoFile_BitMsg bits(msg);
    EXPECT_STREQ(disk.GetName(), "invalid");
    EXPECT_STREQ(zipped.GetName(), "invalid");
    EXPECT_STREQ(memory.GetName(), "*unknown*");
    EXPECT_STREQ(memory.GetFullPath(), "*unknown*");
    EXPECT_STREQ(named.GetFullPath(), "notes");
    EXPECT_STREQ(bits.GetName(), "*unknown*");
    EXPECT_EQ(disk.Read(nullptr, 0), 0);
}

TEST(xoFile, MemoryGrowsInStepsAndKeepsATerminator) {
    xoFile_Memory f;
    EXPECT_EQ(f.Write("hello", 5), 5);
    // Five bytes and the terminator fit in the first 16384-byte step.
    EXPECT_EQ(f.allocatedSize, 16384);
    EXPECT_EQ(f.Length(), 5);
    EXPECT_EQ(f.Tell(), 5);
    EXPECT_EQ(f.GetDataPtr()[5], '\0');

    xoFile_Memory big;
    std::string block(16384, 'b');
    // These bytes fill one step exactly; the terminator needs one more, so a second step is taken.
    EXPECT_EQ(big.Write(block.data(), 16384), 16384);
    EXPECT_EQ(big.allocatedSize, 32768);

    // Written after a seek back: the length is the furthest byte, and nothing past the buffer.
    EXPECT_EQ(f.Seek(2, SEEK_FROM_START), 0);
    EXPECT_EQ(f.Write("LL", 2), 2);
    EXPECT_EQ(f.Length(), 5);
    EXPECT_EQ(Content(f), "heLLo");
    // Starts at offset 4, overwrites the old 'o' and runs two bytes past the end, so the length
    // goes from 5 to 7.
    EXPECT_EQ(f.Write("OOO", 3), 3);
    EXPECT_EQ(f.Length(), 7);
    EXPECT_EQ(Content(f), "heLLOOO");

    testing::internal::CaptureStdout();
    char out[8];
    EXPECT_EQ(f.Read(out, 2), 0);  // still in write mode
    // Also moves the position back to 0: it stood at 7 after the writes, yet the next successful
    // read returns all seven bytes.
    f.MakeReadOnly();
    EXPECT_EQ(f.Write("x", 1), 0);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Has(log, "xoFile_Memory::Read: *unknown* not opened in read mode"));
    EXPECT_TRUE(Has(log, "xoFile_Memory::Write: *unknown* not opened in write mode"));
    EXPECT_EQ(f.Read(out, 8), 7);
    EXPECT_EQ(std::string(out, 7), "heLLOOO");
    f.Clear();
    EXPECT_EQ(f.GetDataPtr(), nullptr);
}

TEST(xoFile, MemoryOverACallersBuffer) {
    char buffer[10];
    xoFile_Memory f("fixed", buffer, 10);
    // Nine bytes and the terminator use up all 10, so this is the largest write that fits.
    EXPECT_EQ(f.Write("123456789", 9), 9);
    testing::internal::CaptureStdout();
    EXPECT_EQ(f.Write("x", 1), 0);  // would leave no room for the terminator
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "xoFile_Memory::Write: exceeded maximum size 10\n");
    EXPECT_STREQ(buffer, "123456789");
    f.Clear(true);  // a caller's buffer is never released
    // ... and the handle keeps its limit: it does not start growing a buffer of its own.
    EXPECT_EQ(f.maximumSize, 10);
    EXPECT_EQ(f.GetDataPtr(), nullptr);
    testing::internal::CaptureStdout();
    // One byte would be within the limit of 10, but the handle has no buffer after Clear, so the
    // write is refused.
    EXPECT_EQ(f.Write("x", 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "xoFile_Memory::Write: exceeded maximum size 10\n");
    EXPECT_EQ(f.GetDataPtr(), nullptr);

    const char data[] = "0123456789";
    xoFile_Memory r("read", data, 10);
    // Rows run in order on one handle, each starting where the previous one stopped. SEEK_FROM_END
    // counts backwards here: 2 on 10 bytes gives 8. An out-of-range seek returns -1 but still
    // moves to the nearer end: 20 lands on 10, so the following -1 from the current position gives
    // 9.
    struct Case {
        long offset;
        fsOrigin_t origin;
        int result, tell;
    } seeks[] = {
        {2, SEEK_FROM_END, 0, 8},     {20, SEEK_FROM_START, -1, 10}, {-1, SEEK_FROM_CURRENT, 0, 9},
        {0, SEEK_FROM_START, 0, 0},   {-1, SEEK_FROM_CURRENT, -1, 0}, {4, SEEK_FROM_CURRENT, 0, 4},
        {11, SEEK_FROM_END, -1, 0},
    };
    for (auto &c : seeks) {
        EXPECT_EQ(r.Seek(c.offset, c.origin), c.result) << c.offset << " " << c.origin;
        EXPECT_EQ(r.Tell(), c.tell) << c.offset << " " << c.origin;
    }
    r.Seek(8, SEEK_FROM_START);
    char out[5];
    EXPECT_EQ(r.Read(out, 5), 2);
    EXPECT_EQ(std::string(out, 2), "89");
    testing::internal::CaptureStdout();
    EXPECT_EQ(r.Seek(0, (fsOrigin_t)9), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "xoFile_Memory::Seek: bad origin for read\n");
}

TEST(xoFile, PrintfWritesCarriageReturnsAndFloatStrings) {
    xoFile_Memory f;
    // Printf expands the newline to \r\n and counts the added byte, giving 4; VPrintf below writes
    // the same text unchanged and returns 3.
    EXPECT_EQ(f.Printf("a\nb"), 4);
    EXPECT_EQ(Content(f), "a\r\nb");
    xoFile_Memory g;
    // A va_list can only be started inside a variadic function, hence the lambda.
    auto vprint = [&g](const char *fmt, ...) {
        va_list args;
        va_start(args, fmt);
        int r = g.VPrintf(fmt, args);
        va_end(args);
        return r;
    };
    EXPECT_EQ(vprint("a\nb"), 3);

    xoFile_Memory h;
    // A plain %f loses its trailing zeros (0.5, not 0.500000), while an explicit precision is
    // honoured.
    EXPECT_EQ(h.WriteFloatString("%f %i %.2f", 0.5, 7, 1.25), 10);
    EXPECT_EQ(Content(h), "0.5 7 1.25");
    xoFile_Memory k;
    // The first newline arrives as a backslash and an 'n', which the function itself must
    // translate; the second is already a newline character.
    k.WriteFloatString("\\n|\n|%f|%g|%%|%s|%c|%x", 3.0, 2.5, "txt", 'q', 255);
    EXPECT_EQ(Content(k), "\n|\n|3|2.5|%|txt|q|ff");

    xoFile_Memory bad;
    testing::internal::CaptureStdout();
    // An unknown escape or format is reported and dropped, and the rest of the string is still
    // written.
    bad.WriteFloatString("\\q%y!", 1);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Has(log, "FS_WriteFloatString: unknown escape character 'q'"));
    EXPECT_TRUE(Has(log, "FS_WriteFloatString: invalid format %y"));
    EXPECT_EQ(Content(bad), "!");

    // Longer than the 4096-byte area: cut, never written past it.
    std::string longText(6000, 'L');
    xoFile_Memory cut;
    EXPECT_EQ(cut.WriteFloatString("%s and %f", longText.c_str(), 1.0), 4095);
    EXPECT_EQ(cut.Printf("%s", longText.c_str()), 4094);
    char small[8];
    auto fws = [&small](const char *fmt, ...) {
        va_list args;
        va_start(args, fmt);
        int r = FS_WriteFloatString(small, sizeof(small), fmt, args);
        va_end(args);
        return r;
    };
    // The full text would be 123.5456.25; 8 bytes hold 7 characters and the terminator. The result
    // is the count stored, not the length wanted.
    EXPECT_EQ(fws("%f%f", 123.5, 456.25), 7);
    EXPECT_STREQ(small, "123.545");
}

TEST(xoFile, DiskHandleReadsWritesAndSeeksLikeTheCLibrary) {
    testkit::TempDir dir;
    std::string path = dir.File("out.bin");
    xoFileSystemLocal fs;
    // Held by pointer so that it can be destroyed before CaptureStdout starts further down; its
    // text has to be copied out first.
    std::unique_ptr<testkit::LogCapture> capture(new testkit::LogCapture);
    xoFile *w = fs.OpenExplicitFileWrite(path.c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Write("0123456789", 10), 10);
    EXPECT_EQ(w->Length(), 10);
    char tmp[4];
    EXPECT_EQ(w->Read(tmp, 4), 0);
    fs.CloseFile(w);
    xoFile *r = fs.OpenExplicitFileRead(path.c_str());
    const std::string log = capture->Text();
    capture.reset();
    EXPECT_TRUE(Has(log, "writing to: " + path + "\n"));
    EXPECT_TRUE(Has(log, "reading from: " + path + "\n"));
    EXPECT_TRUE(Has(log, "xoFile_Permanent::Read: " + path + " not opened in read mode"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Length(), 10);
    // On disk the offset from the end is signed as in fseek, so -4 on 10 bytes gives 6. The memory
    // handle takes a positive offset for the same move.
    EXPECT_EQ(r->Seek(-4, SEEK_FROM_END), 0);
    EXPECT_EQ(r->Tell(), 6);
    char buf[16];
    EXPECT_EQ(r->Read(buf, 16), 4);  // short at the end
    EXPECT_EQ(std::string(buf, 4), "6789");
    r->Rewind();
    EXPECT_EQ(r->Tell(), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(r->Write("x", 1), 0);
    testing::internal::GetCapturedStdout();
    delete r;
}

TEST(xoFile, BitMessageHandle) {
    unsigned char data[16];
    xoBitMsg msg;
    msg.Init(data, sizeof(data));
    xoFile_BitMsg w(msg);
    EXPECT_EQ(w.Write("abc", 3), 3);
    EXPECT_EQ(w.Length(), 3);
    EXPECT_EQ(w.Tell(), 3);
    // The const reference selects the constructor that opens the message for reading; the
    // non-const one above opens it for writing.
    const xoBitMsg &readable = msg;
    xoFile_BitMsg r(readable);
    EXPECT_EQ(r.Write("x", 1), 0);
    char out[8];
    EXPECT_EQ(r.Read(out, 8), 3);
    EXPECT_EQ(std::string(out, 3), "abc");
    EXPECT_EQ(r.Tell(), 3);
    // Bit messages cannot seek, so even a move to the start fails.
    EXPECT_EQ(r.Seek(0, SEEK_FROM_START), -1);
}
