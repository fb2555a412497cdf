// Where a listing may be made: never under a name the system takes for a
// device, never through a link.
#include "platform/dos.h"
#include "platform/stream.h"
#include "tests/win32/wfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class Listing : public ::testing::Test {
protected:
    // A skip here keeps the test's body from running.
    void SetUp() override {
        if (!wtest::has_drive('D')) GTEST_SKIP() << "no drive D: mapped";
    }
    // One object serves every create in a test, so a refused name must leave it able to create the
    // next.
    std::unique_ptr<dos::OutFile> out = std::make_unique<dos::OutFile>();
};

struct NameCase {
    const char* name;
    bool device;
};

// The part before the first dot decides, in any case and without trailing blanks: "CON .TXT" and
// AUX.TXT.TXT are devices, XNUL.TXT is not. COM and LPT need exactly one digit and not 0, so COM1
// is a port while COM0 and COM10 are plain names.
const NameCase kNames[] = {
    {"CON.TXT", true},      {"con", true},          {"NUL", true},          {"Prn.txt", true},
    {"AUX.TXT.TXT", true},  {"COM1.TXT", true},     {"lpt9.txt", true},     {"CON .TXT", true},
    {"NUL..TXT", true},     {"CONSOLE.TXT", false}, {"COM0.TXT", false},    {"COM10.TXT", false},
    {"LPT.TXT", false},     {"XNUL.TXT", false},    {"NULL.TXT", false},    {"CO.TXT", false},
};

TEST_F(Listing, ADeviceNameIsRefusedAndMakesNoFile) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\DEVICES"));
    for (const NameCase& c : kNames) {
        std::string path = std::string("D:\\DEVICES\\") + c.name;
        std::wstring made = L"\\\\?\\D:\\DEVICES\\" + std::wstring(c.name, c.name + std::strlen(c.name));
        if (c.device) {
            EXPECT_EQ(out->create(path.c_str(), nullptr), dos::OutFile::FAILED) << c.name;
            EXPECT_STREQ(dos::error_text(out->error()), "name reserved for a device on Windows") << c.name;
            EXPECT_FALSE(wtest::exists(made)) << c.name;
        } else {
            // Stops the test on failure, since the close and the look for the file mean nothing
            // without a created listing.
            ASSERT_EQ(out->create(path.c_str(), nullptr), dos::OutFile::CREATED) << c.name;
            EXPECT_TRUE(out->close());
            EXPECT_TRUE(wtest::exists(made)) << c.name;
        }
    }
}

TEST_F(Listing, ASuperscriptDigitMakesAPortName) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\DEVICES"));
    // C2 B9 is the UTF-8 form of superscript one, which Windows accepts as the digit of a port
    // name, so this counts as COM1.
    EXPECT_EQ(out->create("D:\\DEVICES\\COM\xC2\xB9.TXT", nullptr), dos::OutFile::FAILED);
    EXPECT_STREQ(dos::error_text(out->error()), "name reserved for a device on Windows");
}

// Wine would make a file of that name; on Windows it is a stream of A.
TEST_F(Listing, ANameWithAColonIsRefusedAndMakesNoFile) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\STREAM"));
    EXPECT_EQ(out->create("D:\\STREAM\\A:B.TXT", nullptr), dos::OutFile::FAILED);
    EXPECT_STREQ(dos::error_text(out->error()), "name not valid on Windows");
    EXPECT_EQ(wtest::files_in(L"D:\\STREAM"), std::vector<std::wstring>{});
}

TEST_F(Listing, AFileOfTheSameNameInAnotherCaseIsReplaced) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\CASE"));
    ASSERT_TRUE(wtest::put(L"D:\\CASE\\tools.txt", "old text"));
    ASSERT_EQ(out->create("D:\\CASE\\TOOLS.TXT", nullptr), dos::OutFile::CREATED);
    out->write("new\n");
    ASSERT_TRUE(out->close());
    EXPECT_EQ(wtest::get(L"D:\\CASE\\tools.txt"), "new\r\n");
}

// D:\TWINS is made by the test runner from the host's side, a case-sensitive
// folder: Q.Txt, Q.tXT and q.txt, and in D:\TWINS\UPPER Q.tXT, Q.TXT and
// q.txt, each holding its own name.  The listing replaces the name a search
// reads, the one in upper case, else the byte-wise smallest, whichever the
// system would open.
TEST_F(Listing, OfNamesThatDifferOnlyInCaseReplacesTheOneASearchReads) {
    if (!wtest::exists(L"D:\\TWINS\\UPPER")) GTEST_SKIP() << "no host names made in D:\\TWINS";
    struct Case {
        const char* dir;
        std::wstring picked;
        std::vector<std::wstring> others;
    } cases[] = {
        {"D:\\TWINS", L"Q.Txt", {L"Q.tXT", L"q.txt"}},
        {"D:\\TWINS\\UPPER", L"Q.TXT", {L"Q.tXT", L"q.txt"}},
    };
    for (const Case& c : cases) {
        std::wstring dir(c.dir, c.dir + std::strlen(c.dir));
        for (const std::wstring& name : c.others) ASSERT_TRUE(wtest::put(dir + L"\\" + name, "kept"));
        ASSERT_EQ(out->create((std::string(c.dir) + "\\Q.TXT").c_str(), nullptr), dos::OutFile::CREATED) << c.dir;
        out->write("new\n");
        ASSERT_TRUE(out->close()) << c.dir;
        EXPECT_EQ(wtest::get(dir + L"\\" + c.picked), "new\r\n") << c.dir;
        for (const std::wstring& name : c.others) EXPECT_EQ(wtest::get(dir + L"\\" + name), "kept") << c.dir;
    }
}

// A line, and lines long enough to go out whole past the buffer, many
// buffers' worth, which go out behind the program where it has processors
// to spare: every byte in its place, in the order written.
TEST_F(Listing, IsKeptWholeOrNotAtAll) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\WHOLE"));
    std::vector<std::string> long_lines;
    for (unsigned i = 0; i < 12; ++i) {
        std::string line(dos::WRITE_BUFFER * 3 / 4 + i * 4099, '\0');
        for (std::size_t k = 0; k < line.size(); ++k) line[k] = static_cast<char>('!' + (k * 7 + i * 13) % 90);
        long_lines.push_back(line);
    }
    struct Case {
        std::vector<std::string> lines;
    } cases[] = {{{"new"}}, {long_lines}};
    for (const Case& c : cases) {
        std::string listing;
        for (const std::string& line : c.lines) listing += line + "\r\n";
        for (bool keep : {false, true}) {
            ASSERT_TRUE(wtest::put(L"D:\\WHOLE\\A.TXT", "earlier"));
            ASSERT_EQ(out->create("D:\\WHOLE\\A.TXT", nullptr), dos::OutFile::CREATED);
            for (const std::string& line : c.lines) {
                out->write_bytes(line.data(), line.size());
                out->write("\n");
            }
            EXPECT_EQ(wtest::get(L"D:\\WHOLE\\A.TXT"), "earlier") << "while it is written";
            EXPECT_EQ(out->close(keep), keep);
            const std::string now = wtest::get(L"D:\\WHOLE\\A.TXT");
            EXPECT_EQ(now.size(), keep ? listing.size() : 7u);
            EXPECT_TRUE(now == (keep ? listing : "earlier")) << listing.size() << " bytes, kept " << keep;
            EXPECT_EQ(wtest::files_in(L"D:\\WHOLE"), std::vector<std::wstring>{L"A.TXT"}) << "no scratch file stays";
        }
    }
}

// The database being read is refused as its own listing even when it has
// grown since it was opened (its time set back, so that Wine, which gives
// the time of the last change as the time of making, still tells it by its
// index and time).
TEST_F(Listing, TheDatabaseIsRefusedThoughItGrewSinceItsOpen) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\GROWN"));
    ASSERT_TRUE(wtest::put(L"D:\\GROWN\\A.TXT", "NG database"));
    auto in = std::make_unique<dos::InFile>();
    ASSERT_EQ(in->open("D:\\GROWN\\A.TXT"), dos::InFile::OPENED);
    HANDLE f = CreateFileW(L"D:\\GROWN\\A.TXT", FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FILETIME made, written;
    ASSERT_TRUE(GetFileTime(f, &made, nullptr, &written));
    DWORD put = 0;
    EXPECT_TRUE(WriteFile(f, " grown", 6, &put, nullptr));
    EXPECT_TRUE(SetFileTime(f, &made, nullptr, &written));
    CloseHandle(f);
    EXPECT_EQ(out->create("D:\\GROWN\\A.TXT", in.get()), dos::OutFile::IS_INPUT);
    in->close();
    EXPECT_EQ(wtest::get(L"D:\\GROWN\\A.TXT"), "NG database grown");
}

TEST_F(Listing, AReadOnlyOneIsRefusedAndAHiddenOneStaysHidden) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\ATTRIB"));
    ASSERT_TRUE(wtest::put(L"D:\\ATTRIB\\RO.TXT", "earlier"));
    ASSERT_TRUE(wtest::put(L"D:\\ATTRIB\\HIDDEN.TXT", "earlier"));
    ASSERT_TRUE(SetFileAttributesW(L"D:\\ATTRIB\\RO.TXT", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(L"D:\\ATTRIB\\HIDDEN.TXT", FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(out->create("D:\\ATTRIB\\RO.TXT", nullptr), dos::OutFile::READ_ONLY);
    EXPECT_EQ(wtest::get(L"D:\\ATTRIB\\RO.TXT"), "earlier");
    // Where the file system keeps no hidden attribute, there is none to carry.
    bool kept = GetFileAttributesW(L"D:\\ATTRIB\\HIDDEN.TXT") & FILE_ATTRIBUTE_HIDDEN;
    ASSERT_EQ(out->create("D:\\ATTRIB\\HIDDEN.TXT", nullptr), dos::OutFile::CREATED);
    out->write("new\n");
    ASSERT_TRUE(out->close());
    EXPECT_EQ(wtest::get(L"D:\\ATTRIB\\HIDDEN.TXT"), "new\r\n");
    EXPECT_EQ(static_cast<bool>(GetFileAttributesW(L"D:\\ATTRIB\\HIDDEN.TXT") & FILE_ATTRIBUTE_HIDDEN), kept);
}

// Another run's unfinished listing is never matched, nor is this run's.
TEST_F(Listing, AnUnfinishedListingIsNeverMatched) {
    ASSERT_TRUE(wtest::fresh_dir(L"D:\\SCRATCH"));
    ASSERT_TRUE(wtest::put(L"D:\\SCRATCH\\.nglist-12-0", "half"));
    ASSERT_TRUE(wtest::put(L"D:\\SCRATCH\\.nglist-x", "a name like one"));
    std::vector<std::string> names;
    dos::find_t found;
    // With every attribute bit set in the mask, no entry is left out for being hidden or a system
    // file; .nglist-12-0 can be missing only because of its name. The other file has no numbers
    // after the prefix and is matched, in upper case.
    for (unsigned e = dos::_dos_findfirst("D:\\SCRATCH\\*.*", 0xFF, &found); e == 0; e = dos::_dos_findnext(&found))
        names.push_back(found.name);
    EXPECT_EQ(names, std::vector<std::string>{".NGLIST-X"});
    wtest::fresh_dir(L"D:\\SCRATCH");   // the runner finds no scratch file left
}

// D:\LINKS is made by the test runner from the host's side (Wine shows a
// host's symbolic links but cannot make them): TARGET, a file holding
// "keep"; DIR, an empty directory; FILE.TXT, a link to TARGET; DANGLING.TXT,
// a link to NOWHERE, which does not exist; DIR.TXT and THROUGH, links to DIR.
class ListingLinks : public Listing {
protected:
    void SetUp() override {
        Listing::SetUp();
        // The skip in Listing::SetUp returns from that function only, so control comes back here
        // even without a drive D:. IsSkipped keeps the second reason from being added to the
        // first.
        if (!IsSkipped() && !wtest::exists(L"D:\\LINKS\\TARGET")) GTEST_SKIP() << "no links made in D:\\LINKS";
    }
};

TEST_F(ListingLinks, AreNotWrittenThroughAndTheirTargetsStayAsTheyWere) {
    for (const char* name : {"FILE.TXT", "file.txt", "DANGLING.TXT", "DIR.TXT"})
        EXPECT_EQ(out->create((std::string("D:\\LINKS\\") + name).c_str(), nullptr), dos::OutFile::IS_LINK) << name;
    // A link written through would show in one of these places: TARGET changed, NOWHERE created by
    // way of DANGLING.TXT, or a file appearing inside DIR.
    EXPECT_EQ(wtest::get(L"D:\\LINKS\\TARGET"), "keep\n");
    EXPECT_FALSE(wtest::exists(L"D:\\LINKS\\NOWHERE"));
    EXPECT_FALSE(wtest::exists(L"D:\\LINKS\\DIR\\FILE.TXT"));
}

TEST_F(ListingLinks, AFileInADirectoryReachedThroughALinkIsWritten) {
    for (const char* text : {"new\n", "again\n"}) {   // made, then replaced
        ASSERT_EQ(out->create("D:\\LINKS\\THROUGH\\NEW.TXT", nullptr), dos::OutFile::CREATED);
        out->write(text);
        ASSERT_TRUE(out->close());
    }
    EXPECT_EQ(wtest::get(L"D:\\LINKS\\DIR\\NEW.TXT"), "again\r\n");
    DeleteFileW(L"D:\\LINKS\\DIR\\NEW.TXT");
}

}  // namespace
