// The built nglist, run in a temporary directory.
#include "examples/encoder.h"
#include "tempdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

// Runs nglist with `args` in directory `cwd`.
Outcome nglist(const TempDir& tmp, const std::string& cwd, std::vector<std::string> args,
           const std::string& stdout_path = "") {
    std::string out = tmp / ".out", err = tmp / ".err";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(125);
        int o = ::open(stdout_path.empty() ? out.c_str() : stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(NGLIST_BIN)};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(NGLIST_BIN, argv.data());
        _exit(126);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    Outcome r{WIFEXITED(st) ? WEXITSTATUS(st) : -1, tmp.read(".out"), tmp.read(".err")};
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

// "C:\TMP\NGLIST-TEST-XXXXXX" for the temporary directory.
std::string dos_path(const std::string& host) {
    std::string s = "C:";
    for (char c : host) s += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const std::array<std::string, 5> kCredits = {"By Someone", "", "", "", "The end"};
const std::string kHeaderReport =
    "I Dont Know   : 1\nI Dont Know   : 2\nMenu Count    : 3\n"
    "Database Name : Guide\nCredits :\nBy Someone\n\n\n\nThe end\n";
const std::string kHeaderListing = "!name : Guide\r\n!credits:\r\nBy Someone\r\n\r\n\r\n\r\nThe end\r\n";
const std::string kClear = std::string(21, ' ') + "\r";

std::string database(const std::string& text) { return ng::header("Guide", kCredits, 1, 2, 3) + ng::body(text); }

class Cli : public ::testing::Test {
protected:
    void SetUp() override { root = dos_path(tmp.path()); }
    std::string file_line(const std::string& dos) { return "\nFile          : " + dos + "\n"; }
    TempDir tmp;
    std::string root;
};

TEST_F(Cli, ConvertsAPatternInAnotherDirectoryIntoTheCurrentOne) {
    tmp.mkdir("work");
    tmp.mkdir("lib");
    tmp.write("lib/tools.ng", database("hello\nworld\n"));
    Outcome r = nglist(tmp, tmp / "work", {"..\\lib\\*.ng"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, file_line(root + "\\LIB\\TOOLS.NG") + kHeaderReport);
    EXPECT_EQ(r.err, "6 \r0 \r" + kClear);
    EXPECT_EQ(tmp.read("work/TOOLS.TXT"), kHeaderListing + "hello\r\nworld\r\n");
    EXPECT_FALSE(tmp.exists("lib/TOOLS.TXT"));
}

TEST_F(Cli, TakesHostPathsAndLowerCase) {
    tmp.mkdir("lib");
    tmp.write("lib/Guide.ng", database("x\n"));
    Outcome r = nglist(tmp, tmp.path(), {tmp / "lib/guide.NG"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, file_line(root + "\\LIB\\GUIDE.NG") + kHeaderReport);
    EXPECT_EQ(tmp.read("GUIDE.TXT"), kHeaderListing + "x\r\n");
}

TEST_F(Cli, LaterMatchWithTheSameBaseNameReplacesTheListing) {
    tmp.write("tools.ng", database("first\n"));
    tmp.write("tools.old", "--" + ng::body("second\n"));
    Outcome r = nglist(tmp, tmp.path(), {"TOOLS.*"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, file_line(root + "\\TOOLS.NG") + kHeaderReport + file_line(root + "\\TOOLS.OLD"));
    EXPECT_EQ(r.err, "0 \r" + kClear + "0 \r" + kClear);
    EXPECT_EQ(tmp.read("TOOLS.TXT"), "second\r\n");
}

TEST_F(Cli, AddsTheExtensionToANameWithoutOne) {
    tmp.mkdir("my.dir");
    tmp.write("my.dir/readme", "--" + ng::body("text\n"));
    Outcome r = nglist(tmp, tmp / "my.dir", {"README"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tmp.read("my.dir/README.TXT"), "text\r\n");
}

TEST_F(Cli, PassesOverADirectoryAndFailsOnlyWhenNothingConverted) {
    tmp.mkdir("a.ng");
    tmp.write("b.ng", database(""));
    Outcome r = nglist(tmp, tmp.path(), {"*.NG"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, file_line(root + "\\A.NG") + file_line(root + "\\B.NG") + kHeaderReport);
    EXPECT_FALSE(tmp.exists("A.TXT"));

    r = nglist(tmp, tmp.path(), {"A.NG"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, file_line(root + "\\A.NG"));
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, APatternThatMatchesNothingShowsNothing) {
    tmp.write("b.ng", database(""));
    const std::vector<std::string> cases[] = {{"*.XYZ"}, {"NOSUCH\\*.NG"}, {"Q:*.NG"}, {"*.XYZ", "B.NG"}};
    for (const auto& args : cases) {
        Outcome r = nglist(tmp, tmp.path(), args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, args.size() == 1 ? "" : kClear) << args[0];
    }
    Outcome none = nglist(tmp, tmp.path(), {});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
}

TEST_F(Cli, ConvertsAFileTwiceWhenTwoPatternsMatchIt) {
    tmp.write("a.ng", database("x\n"));
    Outcome r = nglist(tmp, tmp.path(), {"A.NG", "*.NG"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, file_line(root + "\\A.NG") + kHeaderReport + file_line(root + "\\A.NG") + kHeaderReport);
}

TEST_F(Cli, RefusesAListingThatIsItsOwnInput) {
    tmp.write("notes.txt", "--" + ng::body("keep me\n"));
    Outcome r = nglist(tmp, tmp.path(), {"*.TXT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, file_line(root + "\\NOTES.TXT"));
    EXPECT_EQ(r.err, "nglist: " + root + "\\NOTES.TXT: is the database being converted; not replaced\n");
    EXPECT_EQ(tmp.read("notes.txt"), "--" + ng::body("keep me\n"));
}

TEST_F(Cli, ReportsAListingThatCannotBeCreatedAndGoesOn) {
    tmp.write("a.ng", database("a\n"));
    tmp.write("b.ng", database("b\n"));
    tmp.mkdir("A.TXT");
    Outcome r = nglist(tmp, tmp.path(), {"*.NG"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, file_line(root + "\\A.NG") + file_line(root + "\\B.NG") + kHeaderReport);
    EXPECT_EQ(r.err, "nglist: cannot create " + root + "\\A.TXT: Is a directory\n0 \r" + kClear);
    EXPECT_EQ(tmp.read("B.TXT"), kHeaderListing + "b\r\n");
}

TEST_F(Cli, ReportsAFailedWriteAndAFullStandardOutput) {
    tmp.write("a.ng", database("a\n"));
    ASSERT_EQ(symlink("/dev/full", (tmp / "A.TXT").c_str()), 0);
    Outcome r = nglist(tmp, tmp.path(), {"A.NG"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "0 \r" + kClear + "nglist: cannot write " + root + "\\A.TXT: No space left on device\n");

    ASSERT_EQ(unlink((tmp / "A.TXT").c_str()), 0);
    r = nglist(tmp, tmp.path(), {"A.NG"}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "0 \r" + kClear + "nglist: standard output: No space left on device\n");
}

}  // namespace
