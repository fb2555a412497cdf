#include "platform/dos.h"
#include "platform/stream.h"
#include "platform/test_drives.h"
#include "failing_reads.h"
#include "memory_file.h"
#include "tempdir.h"

#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

namespace {

// While it lives, no file of this process may grow beyond `bytes`; a write
// past that fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &was_);
        signal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit r = was_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &was_);
        signal(SIGXFSZ, signal_);
    }

private:
    rlimit was_;
    void (*signal_)(int);
};

class Streams : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dos::add_drive('C', tmp.path().c_str(), "")); }
    TempDir tmp;
    dos::InFile in;
    dos::OutFile out;
};

TEST_F(Streams, OpensOnlyRegularFilesAndNeverBlocks) {
    tmp.mkdir("dir.ng");
    ASSERT_EQ(mkfifo((tmp / "fifo.ng").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (tmp / "dev.ng").c_str()), 0);
    tmp.write("file.ng", "NG");
    EXPECT_EQ(in.open("C:\\DIR.NG"), dos::InFile::NOT_REGULAR);
    EXPECT_EQ(in.open("C:\\FIFO.NG"), dos::InFile::NOT_REGULAR);
    EXPECT_EQ(in.open("C:\\DEV.NG"), dos::InFile::NOT_REGULAR);
    EXPECT_EQ(in.open("C:\\NOSUCH.NG"), dos::InFile::FAILED);
    ASSERT_EQ(in.open("C:\\FILE.NG"), dos::InFile::OPENED);
    char buf[4] = {};
    int err;
    EXPECT_EQ(in.read(buf, sizeof buf, &err), 2u);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(in.getc(), -1);
    in.close();
}

TEST_F(Streams, FindsAndOpensAFilePast4GiB) {
    const std::int64_t size = (std::int64_t{1} << 32) + 5;   // sparse: it takes no room
    int fd = ::open((tmp / "huge.ng").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
    dos::find_t f;
    ASSERT_EQ(dos::_dos_findfirst("HUGE.NG", 0xFF, &f), 0u);
    ASSERT_EQ(in.open("C:\\HUGE.NG"), dos::InFile::OPENED);
    EXPECT_EQ(in.size(), size);
    EXPECT_EQ(in.getc(), 0);
    in.close();
}

TEST_F(Streams, RefusesToEmptyTheFileBeingRead) {
    // Another name for the same file is still the same file.
    tmp.write("in.ng", "precious");
    ASSERT_EQ(link((tmp / "in.ng").c_str(), (tmp / "other.txt").c_str()), 0);
    ASSERT_EQ(in.open("C:\\IN.NG"), dos::InFile::OPENED);
    EXPECT_EQ(out.create("C:\\OTHER.TXT", &in), dos::OutFile::IS_INPUT);
    EXPECT_EQ(out.create("C:\\IN.NG", &in), dos::OutFile::IS_INPUT);
    EXPECT_EQ(tmp.read("in.ng"), "precious");
    in.close();
}

TEST_F(Streams, CreatesInTextModeUnderTheUpperCaseName) {
    tmp.write("old.txt", "a much longer earlier content");
    ASSERT_EQ(out.create("C:\\OLD.TXT", nullptr), dos::OutFile::CREATED);
    out.write("one\ntwo\n");
    out.print("%d\n", -12);
    out.write_bytes("x\r", 2);
    EXPECT_TRUE(out.close());
    EXPECT_EQ(tmp.read("old.txt"), "one\r\ntwo\r\n-12\r\nx\r");

    ASSERT_EQ(out.create("C:\\new.txt", nullptr), dos::OutFile::CREATED);
    EXPECT_TRUE(out.close());
    EXPECT_TRUE(tmp.exists("NEW.TXT"));
    dos::find_t f;
    ASSERT_EQ(dos::_dos_findfirst("NEW.*", 0xFF, &f), 0u);   // the search sees it at once
    EXPECT_STREQ(f.name, "NEW.TXT");
}

TEST_F(Streams, ReportsWhatCannotBeCreatedOrWritten) {
    tmp.mkdir("busy.txt");
    EXPECT_EQ(out.create("C:\\BUSY.TXT", nullptr), dos::OutFile::IS_DIRECTORY);
    EXPECT_EQ(out.create("C:\\NOSUCH\\X.TXT", nullptr), dos::OutFile::FAILED);

    // A file that may grow no further, as on a full disk.
    ASSERT_EQ(out.create("C:\\FULL.TXT", nullptr), dos::OutFile::CREATED);
    out.write(std::string(8192, 'x').c_str());
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(out.close());
    }
    EXPECT_EQ(out.error(), EFBIG);
}

TEST_F(Streams, NeverWritesThroughASymbolicLink) {
    tmp.write("target", "untouched");
    ASSERT_EQ(symlink("target", (tmp / "link.txt").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (tmp / "dangling.txt").c_str()), 0);
    for (const char* name : {"C:\\LINK.TXT", "C:\\DANGLING.TXT"}) {
        EXPECT_EQ(out.create(name, nullptr), dos::OutFile::IS_LINK) << name;
    }
    EXPECT_EQ(tmp.read("target"), "untouched");
    EXPECT_FALSE(tmp.exists("nowhere"));
}

TEST_F(Streams, ReadsAndWritesThroughFilesOtherThanTheHosts) {
    char source[] = "abcdefghij";
    MemoryFile m(source, 10, 4);   // reads of at most 4 bytes
    in.open(m.through(), 10);
    EXPECT_EQ(in.size(), 10);
    EXPECT_FALSE(in.id().known);
    dos::FileInfo now;
    EXPECT_FALSE(in.now(&now));
    std::size_t avail;
    int err;
    in.window(&avail, &err);
    EXPECT_EQ(avail, 4u);
    char all[16] = {};
    EXPECT_EQ(in.read(all, sizeof all, &err), 10u);
    EXPECT_EQ(err, 0);
    EXPECT_STREQ(all, "abcdefghij");
    EXPECT_EQ(in.getc(), -1);
    in.close();

    // Text mode as in a file, and a write past the room fails as on a full disk.
    char room[8];
    MemoryFile sink(room, sizeof room);
    out.attach(sink.through(), true);
    out.write("ab\ncd");
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(std::string(room, sink.at), "ab\r\ncd");
    out.write("xyz");
    EXPECT_FALSE(out.close());
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_EQ(sink.at, 6u);

    // Each write handed over as it is, and failing as it says.
    static std::string taken;
    taken.clear();
    auto take = [](std::intptr_t, const char* s, std::size_t n, int* err) {
        taken.append(s, n);
        if (taken.size() <= 6) return true;
        *err = EIO;
        return false;
    };
    dos::FileCalls handing = dropping_calls;
    handing.write = handing.write_behind = handing.write_text = take;
    out.attach({&handing}, true);
    out.write("ab\ncd");
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(taken, "ab\r\ncd");
    out.write("x");
    EXPECT_FALSE(out.close());
    EXPECT_EQ(out.error(), EIO);
    EXPECT_EQ(taken, "ab\r\ncdx");
}

TEST_F(Streams, AReadThatFailsFailsAgain) {
    // Faults in front of the host's own file: what was read before the
    // failure is given with it, and nothing after.
    tmp.write("bad.ng", "0123456789");
    ASSERT_EQ(in.open("C:\\BAD.NG"), dos::InFile::OPENED);
    FailingReads failing(in.through(), 6, EIO);
    in.read_through(failing.through());
    char got[16] = {};
    int err;
    EXPECT_EQ(in.read(got, sizeof got, &err), 6u);
    EXPECT_EQ(err, EIO);
    EXPECT_STREQ(got, "012345");
    EXPECT_EQ(in.getc(), -1);
    std::size_t avail;
    in.window(&avail, &err);
    EXPECT_EQ(avail, 0u);
    EXPECT_EQ(err, EIO);
    EXPECT_EQ(in.error(), EIO);
    dos::FileInfo now;
    EXPECT_TRUE(in.now(&now));   // still the host's file behind the faults
    EXPECT_EQ(now.size, 10);
    in.close();
}

TEST_F(Streams, WritesNothingMoreOnceAWriteFailed) {
    // The buffered text cannot go out; a text large enough to go out
    // without the buffer, and with room for it, must not follow it.
    std::string room(dos::WRITE_BUFFER / 2 + 16, '\0');
    MemoryFile sink(room.data(), room.size());
    out.attach(sink.through(), false);
    std::string quarter(dos::WRITE_BUFFER / 4, 'a'), second(dos::WRITE_BUFFER / 2, 'b');
    for (int i = 0; i < 3; ++i) out.write(quarter.c_str());
    out.write(second.c_str());
    out.print("%s\n", second.c_str());
    EXPECT_FALSE(out.close());
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_EQ(sink.at, 0u);
}

TEST_F(Streams, PrintsLineFeedsAsTheStreamStoresThem) {
    // In text mode both the format's line feeds and an argument's are CR LF.
    char room[64];
    for (bool text : {true, false}) {
        MemoryFile sink(room, sizeof room);
        out.attach(sink.through(), text);
        out.print("a\n%s|%5s\n\n%d%%\n", "b\nc\n", "\n", -4);
        EXPECT_TRUE(out.close());
        EXPECT_EQ(std::string(room, sink.at), text ? "a\r\nb\r\nc\r\n|    \r\n\r\n\r\n-4%\r\n" : "a\nb\nc\n|    \n\n\n-4%\n")
            << text;
    }
}

}  // namespace
