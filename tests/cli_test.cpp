// The built nglist, run in a temporary directory.
#include "examples/encoder.h"
#include "tempdir.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <termios.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

// The program under test: the native build, or with NGLIST_WINE_EXE set,
// nglist.exe under Wine, whose drive Z: is the host's root directory.
struct Target {
    std::vector<std::string> command;
    char drive;
    bool windows;
};

const Target& target() {
    static const Target t = [] {
        if (const char* exe = std::getenv("NGLIST_WINE_EXE")) return Target{{"wine", exe}, 'Z', true};
        return Target{{NGLIST_BIN}, 'C', false};
    }();
    return t;
}

// Whether faults can be injected into the program (tests/faults): not into
// Wine, nor into a program linked statically.
bool faults_reach() { return NGLIST_FAULTS[0] && !target().windows; }

// The console's line ends, CR LF on Windows, made plain for comparison.
std::string plain_lines(std::string s) {
    if (!target().windows) return s;
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') {
            EXPECT_TRUE(i > 0 && s[i - 1] == '\r') << "a bare line feed on the Windows console";
            if (!out.empty() && out.back() == '\r') out.pop_back();
        }
        out += s[i];
    }
    return out;
}

// How the console is set up for a run.
struct Console {
    std::string stdout_path;       // instead of a file of the test's own
    std::string stderr_path;       // likewise
    bool one_log = false;          // standard error goes where standard output goes
    bool stdout_broken = false;    // a pipe that nobody reads
    std::vector<int> closed;       // descriptors closed at the start
    rlim_t file_limit = 0;         // largest file the run may write, if any
    // Faults injected (tests/faults): FAULTS_* variables and their values.
    std::vector<std::pair<std::string, std::string>> faults;
    uid_t user = 0;                // run as this user, by a test run as root
    std::string program;           // a copy of the build's nglist to run instead
};

// Runs nglist with `args` in directory `cwd`.
Outcome nglist(const TempDir& tmp, const std::string& cwd, std::vector<std::string> args,
               const Console& console = {}) {
    std::string out = tmp / ".out", err = tmp / ".err";
    int broken[2] = {-1, -1};
    if (console.stdout_broken && pipe(broken) != 0) ADD_FAILURE() << "pipe";
    pid_t pid = fork();
    if (pid == 0) {
        // Step by step, for trees deeper than one path may name.
        if (chdir("/") != 0) _exit(125);
        for (std::size_t i = 1, j; i < cwd.size(); i = j + 1) {
            j = cwd.find('/', i);
            if (j == std::string::npos) j = cwd.size();
            if (j > i && chdir(cwd.substr(i, j - i).c_str()) != 0) _exit(125);
        }
        const std::string& o_path = console.stdout_path.empty() ? out : console.stdout_path;
        int o = console.stdout_broken ? broken[1] : ::open(o_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (console.stdout_broken) ::close(broken[0]);
        const std::string& e_path = console.stderr_path.empty() ? err : console.stderr_path;
        int e = console.one_log ? o : ::open(e_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        if (o > 2) ::close(o);
        if (e > 2) ::close(e);
        for (int fd : console.closed) ::close(fd);
        if (console.file_limit) {
            // As a shell leaves it: the program must not be ended by it.
            // Wine would be, which Windows programs cannot help: for them
            // the limit stands in for a full disk.
            signal(SIGXFSZ, target().windows ? SIG_IGN : SIG_DFL);
            rlimit r;
            getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = console.file_limit;
            setrlimit(RLIMIT_FSIZE, &r);
        }
        if (console.user && (setgroups(0, nullptr) != 0 || setgid(console.user) != 0 || setuid(console.user) != 0))
            _exit(125);
        if (!console.faults.empty()) setenv("LD_PRELOAD", NGLIST_FAULTS, 1);
        for (const auto& [name, value] : console.faults) setenv(name.c_str(), value.c_str(), 1);
        std::vector<std::string> command = target().command;
        if (!console.program.empty()) command = {console.program};
        std::vector<char*> argv;
        for (std::string& a : command) argv.push_back(a.data());
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(126);
    }
    if (console.stdout_broken) {
        ::close(broken[0]);
        ::close(broken[1]);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    Outcome r{WIFEXITED(st) ? WEXITSTATUS(st) : -1, plain_lines(tmp.read(".out")), plain_lines(tmp.read(".err"))};
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

// Runs nglist with `args` in `cwd`, both standard streams on one terminal
// that passes bytes as they are; gives what the terminal received.
std::string on_terminal(const std::string& cwd, std::vector<std::string> args) {
    int master;
    termios raw;
    cfmakeraw(&raw);
    pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(125);
        std::vector<char*> argv{const_cast<char*>(NGLIST_BIN)};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(126);
    }
    std::string seen;
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0) seen.append(buf, static_cast<std::size_t>(n));
    ::close(master);
    waitpid(pid, nullptr, 0);
    return seen;
}

// "C:\TMP\NGLIST-TEST-XXXXXX" for the temporary directory.
std::string dos_path(const std::string& host) {
    std::string s = {target().drive, ':'};
    for (char c : host) s += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Why a relative pattern is not searched, on Linux.
const std::string kNoCwd =
    "the current directory cannot be used: its path is too long or holds a name with a backslash, or it was removed "
    "during the run";

// A host path as messages name it: the host's own, or under Wine the
// Windows path on drive Z:, each name in its own case.
std::string host_shown(const std::string& host) {
    if (!target().windows) return host;
    std::string s = "Z:";
    for (char c : host) s += c == '/' ? '\\' : c;
    return s;
}

const std::array<std::string, 5> kCredits = {"By Someone", "", "", "", "The end"};
const std::string kHeaderReport =
    "I Dont Know   : 1\nI Dont Know   : 2\nMenu Count    : 3\n"
    "Database Name : Notes\nCredits :\nBy Someone\n\n\n\nThe end\n";
const std::string kHeaderListing = "!name : Notes\r\n!credits:\r\nBy Someone\r\n\r\n\r\n\r\nThe end\r\n";
const std::string kClear = std::string(21, ' ') + "\r";

std::string database(const std::string& text) { return ng::header("Notes", kCredits, 1, 2, 3) + ng::body(text); }

// A body whose progress fills the error stream's pipe many times over.
std::string many_lines() {
    std::string lines;
    for (int i = 0; i < 150000; ++i) lines += "x\n";
    return lines;
}

// Runs nglist with `args` in `cwd`, standard output into `out`, standard
// error into a pipe.  Once the first of the error stream has come, nglist
// is converting, its listing begun, and waits for the pipe to be read:
// `meanwhile(pid)` is called then, and the pipe drained.  Gives the wait
// status, or -1 if nothing came.
template <class F>
int held_run(const std::string& cwd, std::vector<std::string> args, const std::string& out, F meanwhile) {
    int err[2];
    if (pipe(err) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || chdir(cwd.c_str()) != 0) _exit(125);
        dup2(o, 1);
        dup2(err[1], 2);
        ::close(err[0]);
        ::close(err[1]);
        std::vector<std::string> command = target().command;
        command.insert(command.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : command) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(126);
    }
    ::close(err[1]);
    char buf[4096];
    bool under_way = ::read(err[0], buf, sizeof buf) > 0;
    if (under_way) meanwhile(pid);
    while (::read(err[0], buf, sizeof buf) > 0) {
    }
    ::close(err[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    return under_way ? st : -1;
}

// The names in host directory `dir` that start with `prefix`.
std::vector<std::string> names_in(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
    }
    return found;
}

// A bindfs view of host directory `real` at `at`: the same files, on a
// device of its own, which no O_TMPFILE reaches.  Unmounted when done.
class View {
public:
    View(const std::string& real, const std::string& at) : at_(at) {
        std::string mount = "bindfs '" + real + "' '" + at + "' 2>/dev/null";
        mounted_ = !target().windows && std::system(mount.c_str()) == 0;
    }
    ~View() {
        std::string unmount = "fusermount -u '" + at_ + "' 2>/dev/null || umount '" + at_ + "'";
        if (mounted_ && std::system(unmount.c_str()) != 0) ADD_FAILURE() << "cannot unmount " << at_;
    }
    bool mounted() const { return mounted_; }

private:
    std::string at_;
    bool mounted_;
};

class Cli : public ::testing::Test {
protected:
    void SetUp() override { root = dos_path(tmp.path()); }
    std::string file_line(const std::string& dos) { return "\nFile          : " + dos + "\n"; }
    // What messages name the file `rel` below the test's directory by.
    std::string named(const std::string& rel) { return host_shown(tmp / rel); }
    TempDir tmp;
    std::string root;
};

// Each match is shown by its DOS path and listed in the current directory,
// under its base name with .TXT.
TEST_F(Cli, ListsEachMatchInTheCurrentDirectory) {
    struct Shown {
        std::string dos;   // below the test's directory
        bool header;       // its header's report follows
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;   // below the test's directory
        std::string cwd;
        std::vector<std::string> args;   // "@x" is the host path of x
        std::vector<Shown> shown;
        std::vector<std::pair<std::string, std::string>> listings;
        std::vector<std::string> absent;
    };
    const std::string tools = "--" + ng::body("second\n");
    const Case cases[] = {
        {"a pattern in another directory", {{"lib/tools.ng", database("hello\nworld\n")}, {"work/.keep", ""}}, "work",
         {"..\\lib\\*.ng"}, {{"\\LIB\\TOOLS.NG", true}},
         {{"work/TOOLS.TXT", kHeaderListing + "hello\r\nworld\r\n"}}, {"lib/TOOLS.TXT"}},
        {"a host path in lower case", {{"lib/Notes.ng", database("x\n")}}, "", {"@lib/notes.NG"},
         {{"\\LIB\\NOTES.NG", true}}, {{"NOTES.TXT", kHeaderListing + "x\r\n"}}, {}},
        {"a later match of the same base name", {{"tools.ng", database("first\n")}, {"tools.old", tools}}, "",
         {"TOOLS.*"}, {{"\\TOOLS.NG", true}, {"\\TOOLS.OLD", false}}, {{"TOOLS.TXT", "second\r\n"}}, {}},
        {"a name without an extension", {{"my.dir/readme", tools}}, "my.dir", {"README"},
         {{"\\MY.DIR\\README", false}}, {{"my.dir/README.TXT", "second\r\n"}}, {}},
        {"a file two patterns match", {{"a.ng", database("x\n")}}, "", {"A.NG", "*.NG"},
         {{"\\A.NG", true}, {"\\A.NG", true}}, {{"A.TXT", kHeaderListing + "x\r\n"}}, {}},
    };
    for (const Case& c : cases) {
        TempDir t;
        for (const auto& [path, bytes] : c.files) {
            std::size_t slash = path.rfind('/');
            if (slash != std::string::npos && !t.exists(path.substr(0, slash))) t.mkdir(path.substr(0, slash));
            t.write(path, bytes);
        }
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(a[0] == '@' ? t / a.substr(1) : a);
        Outcome r = nglist(t, c.cwd.empty() ? t.path() : t / c.cwd, args);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
        std::string shown;
        for (const Shown& f : c.shown) shown += file_line(dos_path(t.path()) + f.dos) + (f.header ? kHeaderReport : "");
        EXPECT_EQ(r.out, shown) << c.what;
        for (const auto& [path, bytes] : c.listings) EXPECT_EQ(t.read(path), bytes) << c.what << ": " << path;
        for (const std::string& path : c.absent) EXPECT_FALSE(t.exists(path)) << c.what << ": " << path;
    }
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

// --help, and /? on Windows, show the usage on standard output, --version
// the version line alone; either converts nothing, wherever it stands, and
// the first of them is the one answered.  On Linux /? is a pattern like
// any other (the root, and a name of one character).
TEST_F(Cli, AskingForHelpShowsTheUsageAndConvertsNothing) {
    tmp.write("a.ng", database("x\n"));
    tmp.write("b.ng", database("x\n"));
    const std::string manual = target().windows ? "Manual: nglist.htm, beside nglist.exe\n"
                                                : "Manual: man nglist (in a build directory, man -l nglist.1)\n";
    const std::string version = "nglist " NGLIST_VERSION "\n";
    struct Case {
        std::vector<std::string> args;
        bool usage;   // else the version
    } cases[] = {{{"--help"}, true},          {{"--version"}, false},        {{"A.NG", "--help"}, true},
                 {{"--version", "*.NG"}, false}, {{"--version", "--help"}, false}, {{"/?"}, true},
                 {{"*.NG", "/?"}, true}};
    for (const Case& c : cases) {
        std::string shown = c.args[0] + " " + c.args.back();
        Outcome r = nglist(tmp, tmp.path(), c.args);
        if (c.args.back() == "/?" && !target().windows) {
            EXPECT_EQ(r.out.find("usage:"), std::string::npos) << shown;
            std::filesystem::remove(tmp / "A.TXT");
            std::filesystem::remove(tmp / "B.TXT");
            continue;
        }
        EXPECT_EQ(r.status, 0) << shown;
        if (c.usage) {
            EXPECT_EQ(r.out.rfind("usage: nglist PATTERN...\n", 0), 0u) << shown << ": " << r.out;
            EXPECT_NE(r.out.find("\n" + manual), std::string::npos) << shown << ": " << r.out;
            EXPECT_EQ(r.out.find(version), std::string::npos) << shown << ": " << r.out;
        } else {
            EXPECT_EQ(r.out, version) << shown;
        }
        EXPECT_EQ(r.err, "") << shown;
        EXPECT_FALSE(tmp.exists("A.TXT")) << shown;
        EXPECT_FALSE(tmp.exists("B.TXT")) << shown;
    }
    // Options of any other spelling are patterns, and match nothing here.
    for (const char* other : {"--HELP", "-h", "--help=x", "--"}) {
        Outcome r = nglist(tmp, tmp.path(), {other});
        EXPECT_EQ(r.status, 1) << other;
        EXPECT_EQ(r.out, "") << other;
    }
}

TEST_F(Cli, ShowsALongPathWhole) {
    std::string rel, dos;
    for (int i = 0; i < 6; ++i) {   // some 1,500 characters
        std::string step = std::string(240, static_cast<char>('a' + i));
        rel += (rel.empty() ? "" : "/") + step;
        dos += "\\" + std::string(240, static_cast<char>('A' + i));
    }
    tmp.mkdir(rel);
    tmp.write(rel + "/deep.ng", database("x\n"));
    Outcome r = nglist(tmp, tmp.path(), {rel + "/*.NG"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, file_line(root + dos + "\\DEEP.NG") + kHeaderReport);
    EXPECT_EQ(tmp.read("DEEP.TXT"), kHeaderListing + "x\r\n");
}

TEST_F(Cli, RefusesAListingThatIsItsOwnInput) {
    tmp.write("notes.txt", "--" + ng::body("keep me\n"));
    Outcome r = nglist(tmp, tmp.path(), {"*.TXT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, file_line(root + "\\NOTES.TXT"));
    EXPECT_EQ(r.err, "nglist: " + named("notes.txt") + ": is the database being converted; not replaced\n");
    EXPECT_EQ(tmp.read("notes.txt"), "--" + ng::body("keep me\n"));
}

TEST_F(Cli, ReportsAListingThatCannotBeCreatedAndGoesOn) {
    tmp.write("a.ng", database("a\n"));
    tmp.write("b.ng", database("b\n"));
    tmp.mkdir("A.TXT");
    Outcome r = nglist(tmp, tmp.path(), {"*.NG"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, file_line(root + "\\A.NG") + file_line(root + "\\B.NG") + kHeaderReport);
    EXPECT_EQ(r.err, "nglist: cannot create " + named("A.TXT") + ": is a directory\n0 \r" + kClear);
    EXPECT_EQ(tmp.read("B.TXT"), kHeaderListing + "b\r\n");
}

TEST_F(Cli, ReportsAFailedWriteAndAFullStandardOutput) {
    tmp.write("a.ng", database(std::string(6000, 'a') + "\n"));
    Console small;
    small.file_limit = 4096;
    Outcome r = nglist(tmp, tmp.path(), {"A.NG"}, small);
    EXPECT_EQ(r.status, 1);
    const std::string said = "0 \r" + kClear + "nglist: cannot write " + named("A.TXT") + ": ";
    EXPECT_EQ(r.err.substr(0, said.size()), said);
    // Windows has its own words for a file that may not grow.
    if (!target().windows) {
        EXPECT_EQ(r.err.substr(said.size()), "File too large\n");
    }

    Console full;
    full.stdout_path = "/dev/full";
    r = nglist(tmp, tmp.path(), {"A.NG"}, full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "0 \r" + kClear + "nglist: standard output: No space left on device\n");
}

}  // namespace

// ---- hostile input

class CliFaults : public Cli {};

TEST_F(CliFaults, AFifoAndADeviceAmongTheMatchesAreSkippedWithoutBlocking) {
    if (target().windows) GTEST_SKIP() << "Windows has no FIFOs or device nodes in directories";
    tmp.write("a.ng", database("a\n"));
    ASSERT_EQ(mkfifo((tmp / "b.ng").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (tmp / "c.ng").c_str()), 0);
    tmp.write("d.ng", database("d\n"));
    Outcome r = nglist(tmp, tmp.path(), {"*.NG"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, file_line(root + "\\A.NG") + kHeaderReport + file_line(root + "\\B.NG") +
                         file_line(root + "\\C.NG") + file_line(root + "\\D.NG") + kHeaderReport);
    EXPECT_EQ(tmp.read("D.TXT"), kHeaderListing + "d\r\n");
    EXPECT_FALSE(tmp.exists("B.TXT"));
    EXPECT_FALSE(tmp.exists("C.TXT"));
}

TEST_F(CliFaults, AHostNameWithBackslashesIsNeverMatched) {
    tmp.mkdir("a/b/work");
    tmp.write("a/X.NG", database("outside\n"));
    tmp.write("a/b/work/..\\..\\X.NG", database("inside\n"));
    for (const char* pattern : {"*.NG", "*", "*.*", "..\\..\\X.NG"}) {
        Outcome r = nglist(tmp, tmp / "a/b/work", {pattern});
        EXPECT_FALSE(tmp.exists("a/X.TXT")) << pattern;
        EXPECT_FALSE(tmp.exists("a/b/X.TXT")) << pattern;
        EXPECT_EQ(r.out.find("..\\..\\X.NG"), std::string::npos) << pattern;
    }
    EXPECT_EQ(tmp.read("a/X.NG"), database("outside\n"));
}

TEST_F(CliFaults, ABodyWithoutLineEndsIsWrittenWhole) {
    std::string text;
    text.reserve(8 << 20);
    while (text.size() < (8u << 20)) text += "many words     and \xCD\xCD\xCD runs ";
    tmp.write("big.ng", database(text));
    Outcome r = nglist(tmp, tmp.path(), {"BIG.NG"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, kClear);
    std::string listing = tmp.read("BIG.TXT");
    ASSERT_EQ(listing.size(), kHeaderListing.size() + text.size() + 2);
    EXPECT_TRUE(listing == kHeaderListing + text + "\r\n");
}

TEST_F(CliFaults, OverlongAndDegeneratePatternsEndCleanly) {
    tmp.write("a.ng", database(""));
    std::string dots;
    while (dots.size() < 10000) dots += "..\\";
    const std::string patterns[] = {std::string(10000, 'A'), std::string(10000, '\\'), std::string(10000, '/'),
                                    dots,  dots + "*.NG", std::string(10000, '*'), "..", "\\", "C:", ":", ""};
    for (const std::string& p : patterns) {
        Outcome r = nglist(tmp, tmp.path(), {p});
        EXPECT_EQ(r.status, 1) << p.substr(0, 20);
        EXPECT_EQ(r.out, "") << p.substr(0, 20);
    }
    Outcome stars = nglist(tmp, tmp.path(), {std::string(4000, '*') + ".NG"});
    EXPECT_EQ(stars.status, 0);
    EXPECT_EQ(stars.out, file_line(root + "\\A.NG") + kHeaderReport);
}

TEST_F(CliFaults, ADirectoryDeeperThanThePathLimitEndsCleanly) {
    if (target().windows) GTEST_SKIP() << "Wine itself cannot start in such a directory";
    std::string deep = tmp.path();
    int fd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    const std::string step(200, 'd');
    for (int i = 0; i < 30; ++i) {   // 6,000 characters below the temporary directory
        ASSERT_EQ(mkdirat(fd, step.c_str(), 0700), 0);
        int next = openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        deep += "/" + step;
    }
    int db = openat(fd, "a.ng", O_WRONLY | O_CREAT, 0600);
    std::string bytes = database("deep\n");
    ASSERT_EQ(::write(db, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(db);
    ::close(fd);
    Outcome r = nglist(tmp, deep, {"*.NG"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "nglist: *.NG: " + kNoCwd + "\n");
}

TEST_F(CliFaults, AFileThatEndsBeforeItsSizeIsReported) {
    // sysfs files claim a page and hold a line.
    const char* sys = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat st;
    if (stat(sys, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 4096) GTEST_SKIP() << "no such sysfs file";
    ASSERT_EQ(symlink(sys, (tmp / "short.ng").c_str()), 0);
    Outcome r = nglist(tmp, tmp.path(), {"SHORT.NG"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, file_line(root + "\\SHORT.NG"));
    EXPECT_EQ(r.err, kClear + "nglist: cannot read " + named("short.ng") + ": file ended early\n");
    EXPECT_FALSE(tmp.exists("SHORT.TXT"));   // a listing is kept only whole
}

// ---- where listings and console text may go

class CliSafety : public Cli {};

TEST_F(CliSafety, NeverWritesAListingThroughASymbolicLink) {
    tmp.mkdir("tree");
    tmp.write("anything", "keep");
    tmp.write("tree/tools.ng", database("chosen text\n"));
    tmp.write("tree/other.ng", database("x\n"));
    ASSERT_EQ(symlink("../anything", (tmp / "tree/TOOLS.TXT").c_str()), 0);
    ASSERT_EQ(symlink("../made", (tmp / "tree/OTHER.TXT").c_str()), 0);
    Outcome r = nglist(tmp, tmp / "tree", {"*.NG"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "nglist: cannot create " + named("tree/OTHER.TXT") + ": is a symbolic link; not written through\n" +
                         "nglist: cannot create " + named("tree/TOOLS.TXT") + ": is a symbolic link; not written through\n");
    EXPECT_EQ(tmp.read("anything"), "keep");
    EXPECT_FALSE(tmp.exists("made"));
}

TEST_F(CliSafety, ClosedStandardStreamsNeverLeadConsoleTextIntoAListing) {
    if (target().windows) GTEST_SKIP() << "descriptors of the host's own";
    tmp.write("big.ng", database("one\ntwo\nthree\n"));
    const std::vector<int> cases[] = {{2}, {1}, {1, 2}, {0, 1, 2}};
    for (const auto& closed : cases) {
        Console console;
        console.closed = closed;
        Outcome r = nglist(tmp, tmp.path(), {"BIG.NG"}, console);
        EXPECT_EQ(r.status, 0) << closed.size();
        EXPECT_EQ(tmp.read("BIG.TXT"), kHeaderListing + "one\r\ntwo\r\nthree\r\n") << closed.size();
    }
}

// A console stream on a disk that fills and empties again: the write that
// failed is lost, the later ones go out, and the run's status stays 1.
TEST_F(CliSafety, AConsoleStreamThatFailedTriesAgainAtItsNextWrite) {
    if (!faults_reach()) GTEST_SKIP() << "no faults reach this program";
    // A's progress fills standard error's buffer many times over.
    tmp.write("a.ng", database(many_lines()));
    tmp.write("c.ng", database("c\n"));
    tmp.mkdir("B.TXT");
    tmp.write("b.ng", database("b\n"));
    const std::string refused = "nglist: cannot create " + named("B.TXT") + ": is a directory\n";
    const std::string progress = "0 \r" + kClear;
    struct Case {
        const char* what;
        const char* failing;   // .out or .err
        std::vector<std::string> args;
        std::string out_ends, err_ends;
        std::string err_has;
    } cases[] = {
        {"standard error", ".err", {"*.NG"}, file_line(root + "\\C.NG") + kHeaderReport, progress, refused},
        {"standard error alone", ".err", {"A.NG"}, kHeaderReport, kClear, ""},
        {"standard output", ".out", {"B.NG", "C.NG"}, file_line(root + "\\C.NG") + kHeaderReport,
         "nglist: standard output: " + std::string(std::strerror(ENOSPC)) + "\n", refused},
    };
    for (const Case& c : cases) {
        Console console;
        console.faults = {{"FAULTS_WRITE", tmp / c.failing}, {"FAULTS_WRITE_TIMES", "1"}};
        tmp.write(c.failing, "");
        Outcome r = nglist(tmp, tmp.path(), c.args, console);
        EXPECT_EQ(r.status, 1) << c.what;
        auto ends = [](const std::string& s, const std::string& end) {
            return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
        };
        EXPECT_TRUE(ends(r.out, c.out_ends)) << c.what << ": " << r.out.substr(0, 400);
        EXPECT_TRUE(ends(r.err, c.err_ends)) << c.what << ": " << r.err.substr(r.err.size() > 400 ? r.err.size() - 400 : 0);
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << c.what;
    }
}

TEST_F(CliSafety, AReaderThatGoesAwayStopsNoConversion) {
    // Names of one length: m100.ng to m139.ng.
    auto name = [](int i, const char* stem, const char* ext) {
        char text[16];
        std::snprintf(text, sizeof text, "%s%d%s", stem, 100 + i, ext);
        return std::string(text);
    };
    for (int i = 0; i < 40; ++i) tmp.write(name(i, "m", ".ng"), database("line\n"));
    Console console;
    console.stdout_broken = true;
    Outcome r = nglist(tmp, tmp.path(), {"*.NG"}, console);
    EXPECT_EQ(r.status, 1);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(tmp.read(name(i, "M", ".TXT")), kHeaderListing + "line\r\n") << i;
    const std::string said = "nglist: standard output: Broken pipe\n";
    ASSERT_GE(r.err.size(), said.size());
    EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said);
    EXPECT_EQ(r.err.find("nglist:"), r.err.size() - said.size()) << "said once";
}

// ---- failures, each said where it happens

class CliMessages : public Cli {};

TEST_F(CliMessages, AMessageFollowsItsFileLineInOneLog) {
    // A first database of one line, and one whose progress fills the log's
    // buffer many times over, each piece written while the next is decoded.
    for (int lines : {1, 150000}) {
        // Under Wine the two streams cannot tell they share a file, so the
        // progress may come late: only whole short runs of it are taken out.
        if (target().windows && lines > 1) continue;
        std::string text, a_progress;
        for (int i = 0; i < lines; ++i) text += "a\n";
        const std::string a = database(text);
        // The count left after each line: two bytes a line, in a body that
        // follows the header's 378 bytes.
        for (int i = 1; i <= lines; ++i) a_progress += std::to_string(a.size() - 378 - 2 * i) + " \r";
        tmp.write("a.ng", a);
        tmp.write("b.ng", database("b\n"));
        tmp.write("c.ng", database("c\n"));
        tmp.mkdir("B.TXT");
        Console console;
        console.one_log = true;
        Outcome r = nglist(tmp, tmp.path(), {"*.NG"}, console);
        EXPECT_EQ(r.status, 1);
        const std::string progress = "0 \r" + kClear;
        std::string log = r.out;
        if (target().windows)
            for (std::size_t at; (at = log.find(progress)) != std::string::npos;) log.erase(at, progress.size());
        const std::string shown = target().windows ? "" : progress;
        EXPECT_EQ(log, file_line(root + "\\A.NG") + kHeaderReport + (target().windows ? "" : a_progress + kClear) +
                           file_line(root + "\\B.NG") + "nglist: cannot create " + named("B.TXT") +
                           ": is a directory\n" + file_line(root + "\\C.NG") + kHeaderReport + shown)
            << lines << " lines";
        EXPECT_EQ(tmp.read("A.TXT").size(), kHeaderListing.size() + 3 * static_cast<std::size_t>(lines));
    }
}

TEST_F(CliMessages, ADatabaseThatCannotBeOpenedIsReported) {
    if (target().windows) GTEST_SKIP() << "links of the host's own";
    tmp.write("a.ng", database("a\n"));
    ASSERT_EQ(symlink("nowhere", (tmp / "b.ng").c_str()), 0);
    ASSERT_EQ(symlink("c.ng", (tmp / "c.ng").c_str()), 0);
    Outcome r = nglist(tmp, tmp.path(), {"*.NG"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, file_line(root + "\\A.NG") + kHeaderReport + file_line(root + "\\B.NG") +
                         file_line(root + "\\C.NG"));
    EXPECT_EQ(r.err, "0 \r" + kClear + "nglist: cannot open " + named("b.ng") + ": No such file or directory\n" +
                         "nglist: cannot open " + named("c.ng") + ": Too many levels of symbolic links\n");
}

TEST_F(CliMessages, ACurrentDirectoryWithoutADosNameIsReported) {
    if (target().windows) GTEST_SKIP() << "a host name of the host's own";
    tmp.mkdir("a\\b/SUB");
    tmp.write("a\\b/SUB/x.ng", database("wanted\n"));
    tmp.write("a\\b/x.ng", database("another file\n"));
    // Each named as it was typed, not as searched.
    const std::string host = tmp / "a\\b/SUB/x.ng";
    Outcome r = nglist(tmp, tmp / "a\\b", {"SUB\\*.NG", "*.ng", host});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "nglist: SUB\\*.NG: " + kNoCwd + "\n" + "nglist: *.ng: " + kNoCwd + "\n" + "nglist: " + host + ": " + kNoCwd +
                         "\n");
    EXPECT_FALSE(tmp.exists("a\\b/X.TXT"));
}

// In a sticky directory only a file's owner may replace it: the new
// listing is written whole, and then cannot take the name.
TEST_F(CliMessages, AListingThatCannotTakeItsNameCannotBeReplaced) {
    if (target().windows) GTEST_SKIP() << "a sticky directory of the host's own";
    if (geteuid() != 0) GTEST_SKIP() << "another user's file is made by root";
    ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
    tmp.mkdir("shared");
    ASSERT_EQ(chmod((tmp / "shared").c_str(), 01777), 0);
    tmp.write("shared/a.ng", database("a\n"));
    tmp.write("shared/A.TXT", "earlier");
    ASSERT_EQ(chmod((tmp / "shared/A.TXT").c_str(), 0666), 0);
    // The build's own may lie where that user cannot reach it.
    std::filesystem::copy_file(NGLIST_BIN, tmp / "nglist");
    Console console;
    console.user = 65534;   // nobody
    console.program = tmp / "nglist";
    Outcome r = nglist(tmp, tmp / "shared", {"A.NG"}, console);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "0 \r" + kClear + "nglist: cannot replace " + named("shared/A.TXT") + ": " +
                         std::strerror(EPERM) + "\n");
    EXPECT_EQ(tmp.read("shared/A.TXT"), "earlier");
    EXPECT_EQ(names_in(tmp / "shared", ".nglist-"), std::vector<std::string>{});
}

// A folder that may be passed through but not listed (mode 711 for
// others; here 0311 for its owner).  Root reads any folder, so as root
// these cases cannot arise and are skipped.
TEST_F(CliMessages, ADirectoryThatCannotBeListedIsReported) {
    if (target().windows) GTEST_SKIP() << "permission bits of the host's own";
    if (geteuid() == 0) GTEST_SKIP() << "root lists every directory";
    tmp.mkdir("locked/sub");
    tmp.write("locked/sub/x.ng", database("x\n"));
    ASSERT_EQ(chmod((tmp / "locked").c_str(), 0311), 0);
    Outcome r = nglist(tmp, tmp.path(), {tmp / "locked/sub/x.ng"});
    Outcome here = nglist(tmp, tmp / "locked", {"*.NG"});
    chmod((tmp / "locked").c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "nglist: " + named("locked") + ": cannot list the directory: Permission denied\n");
    EXPECT_EQ(here.status, 1);
    EXPECT_EQ(here.err, "nglist: " + named("locked") + ": cannot list the directory: Permission denied\n");
}

// Where the host's own spelling of each step is known (the current
// directory's), a database under such a folder is converted, and a
// listing is made in one.
TEST_F(CliMessages, AKnownSpellingLeadsThroughADirectoryThatCannotBeListed) {
    if (target().windows) GTEST_SKIP() << "permission bits of the host's own";
    if (geteuid() == 0) GTEST_SKIP() << "root lists every directory";
    tmp.mkdir("locked/sub");
    tmp.write("locked/sub/x.ng", database("x\n"));
    tmp.write("a.ng", database("a\n"));
    ASSERT_EQ(chmod((tmp / "locked").c_str(), 0311), 0);
    Outcome r = nglist(tmp, tmp / "locked/sub", {"*.NG", tmp / "locked/sub/x.ng", "..\\SUB\\X.NG"});
    Outcome made = nglist(tmp, tmp / "locked", {tmp / "a.ng"});
    chmod((tmp / "locked").c_str(), 0755);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string each = file_line(root + "\\LOCKED\\SUB\\X.NG") + kHeaderReport;
    EXPECT_EQ(r.out, each + each + each);
    EXPECT_EQ(tmp.read("locked/sub/X.TXT"), kHeaderListing + "x\r\n");
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(tmp.read("locked/A.TXT"), kHeaderListing + "a\r\n");
}

// ---- the terminal

class CliTerminal : public Cli {};

TEST_F(CliTerminal, ShowsControlBytesInNamesAndHeadersAsQuestionMarks) {
    if (target().windows) GTEST_SKIP() << "a terminal of the host's own";
    const std::string title = "\x1b]0;PWNED\x07\x1b[2J";
    const std::array<std::string, 5> credits = {"hide\x1b[8m", "del\x7f", "", "", "end"};
    tmp.write("a\x1b[2Jb.ng", ng::header(title, credits, 1, 2, 3) + ng::body("x\n"));
    std::string seen = on_terminal(tmp.path(), {"*.NG"});
    EXPECT_EQ(seen.find_first_of("\x1b\x07\x7f"), std::string::npos);
    EXPECT_NE(seen.find("File          : " + root + "\\A?[2JB.NG\n"), std::string::npos);
    EXPECT_NE(seen.find("Database Name : ?]0;PWNED??[2J\nCredits :\nhide?[8m\ndel?\n"), std::string::npos);
    // Elsewhere every byte stays as stored.
    EXPECT_EQ(tmp.read("A\x1b[2JB.TXT"), "!name : " + title + "\r\n!credits:\r\nhide\x1b[8m\r\ndel\x7f\r\n\r\n\r\nend\r\nx\r\n");
    Outcome r = nglist(tmp, tmp.path(), {"*.NG"});
    EXPECT_NE(r.out.find("Database Name : " + title + "\n"), std::string::npos);
}

TEST_F(CliTerminal, ShowsEveryByteInTheOrderWritten) {
    if (target().windows) GTEST_SKIP() << "a terminal of the host's own";
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
    tmp.write("a.ng", database(text));
    tmp.write("b.ng", database("b\n"));
    tmp.mkdir("B.TXT");
    Outcome r = nglist(tmp, tmp.path(), {"A.NG"});
    std::string progress = r.err.substr(0, r.err.size() - kClear.size());
    ASSERT_GT(progress.size(), 3000u);
    EXPECT_EQ(on_terminal(tmp.path(), {"A.NG", "B.NG"}),
              file_line(root + "\\A.NG") + kHeaderReport + progress + kClear + file_line(root + "\\B.NG") +
                  "nglist: cannot create " + named("B.TXT") + ": is a directory\n");
}

// ---- a directory that changes during the run

TEST_F(Cli, FindsADatabaseMadeWhileAnEarlierOneConverts) {
    tmp.write("a.ng", database(many_lines()));
    const timespec settled[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tmp.path().c_str(), settled, 0), 0);
    int st = held_run(tmp.path(), {"A.NG", "B.NG"}, "/dev/null", [&](pid_t) { tmp.write("b.ng", database("b\n")); });
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0);
    EXPECT_EQ(tmp.read("B.TXT"), kHeaderListing + "b\r\n");
}

// ---- a listing is written whole or not at all

class CliWhole : public Cli {
protected:
    // The scratch files nglist writes a listing into: none stays.
    std::vector<std::string> scratch(const std::string& rel = "") { return names_in(tmp / rel, ".nglist-"); }
};

TEST_F(CliWhole, ASignalLeavesTheEarlierListingAndEndsAsTheSignalWould) {
    tmp.write("a.ng", database("first\n"));
    tmp.write("b.ng", database(many_lines()));
    // Wine hands SIGINT on as the console's Ctrl-C, which ends a Windows
    // program with STATUS_CONTROL_C_EXIT.
    std::vector<int> signals = target().windows ? std::vector<int>{SIGINT} : std::vector<int>{SIGINT, SIGTERM, SIGHUP};
    for (int sig : signals) {
        tmp.write("B.TXT", "earlier");
        int st = held_run(tmp.path(), {"*.NG", "B.NG"}, tmp / ".out", [&](pid_t pid) { kill(pid, sig); });
        if (target().windows) {
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == (0xC000013A & 0xFF)) << "status " << st;
        } else {
            ASSERT_TRUE(WIFSIGNALED(st)) << sig << ": status " << st;
            EXPECT_EQ(WTERMSIG(st), sig);
        }
        EXPECT_EQ(tmp.read("B.TXT"), "earlier") << sig;
        EXPECT_EQ(tmp.read("A.TXT"), kHeaderListing + "first\r\n") << sig;
        EXPECT_EQ(scratch(), std::vector<std::string>{}) << sig;
        // What was reported reaches standard output; nothing after it.
        EXPECT_EQ(plain_lines(tmp.read(".out")), file_line(root + "\\A.NG") + kHeaderReport +
                                                     file_line(root + "\\B.NG") + kHeaderReport) << sig;
    }
}

// Nobody reads the console (a pipe to a reader that waits, a terminal
// paused): the run still ends within moments of the signal.
TEST_F(CliWhole, ASignalEndsARunThatWaitsForTheConsole) {
    if (target().windows) GTEST_SKIP() << "signals and terminals of the host's own";
    tmp.write("big.ng", database(many_lines()));
    struct Case {
        bool terminal;
        int sig;
    } cases[] = {{false, SIGTERM}, {false, SIGINT}, {false, SIGHUP}, {true, SIGINT}};
    for (const Case& c : cases) {
        tmp.write("BIG.TXT", "earlier");
        int console = -1;
        pid_t pid;
        if (c.terminal) {
            termios raw;
            cfmakeraw(&raw);
            pid = forkpty(&console, nullptr, &raw, nullptr);
        } else {
            int both[2];
            ASSERT_EQ(pipe(both), 0);
            pid = fork();
            if (pid == 0) {
                dup2(both[1], 1);
                dup2(both[1], 2);
            }
            ::close(both[1]);
            console = both[0];
        }
        if (pid == 0) {
            if (chdir(tmp.path().c_str()) != 0) _exit(125);
            execl(NGLIST_BIN, NGLIST_BIN, "BIG.NG", static_cast<char*>(nullptr));
            _exit(126);
        }
        // Long enough to fill what the console holds, never read.
        usleep(300000);
        kill(pid, c.sig);
        int st = 0;
        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = waitpid(pid, &st, WNOHANG) == pid;
            if (!ended) usleep(100000);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
        }
        ::close(console);
        EXPECT_TRUE(ended) << c.terminal << " " << c.sig << ": still waiting for the console";
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == c.sig) << c.terminal << " " << c.sig << ": status " << st;
        EXPECT_EQ(tmp.read("BIG.TXT"), "earlier") << c.terminal << " " << c.sig;
        EXPECT_EQ(scratch(), std::vector<std::string>{}) << c.terminal << " " << c.sig;
    }
}

TEST_F(CliWhole, AFailedWriteLeavesTheEarlierListingAndTheRunGoesOn) {
    // Read at once, and in many reads: a write that fails stops the
    // reading, which is no fault of the database's.  Few lines, so that
    // the progress shown stays within the limit.
    std::string long_lines;
    for (int i = 0; i < 300; ++i) long_lines += std::string(999, 'a') + "\n";
    for (const std::string& body : {std::string(6000, 'a') + "\n", long_lines}) {
        tmp.write("a.ng", database(body));
        tmp.write("b.ng", database("b\n"));
        tmp.write("A.TXT", "earlier");
        Console small;
        small.file_limit = 4096;
        Outcome r = nglist(tmp, tmp.path(), {"*.NG"}, small);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("nglist: cannot write " + named("A.TXT") + ": "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("cannot read"), std::string::npos) << r.err;
        EXPECT_EQ(tmp.read("A.TXT"), "earlier");
        EXPECT_EQ(tmp.read("B.TXT"), kHeaderListing + "b\r\n");
        EXPECT_EQ(scratch(), std::vector<std::string>{});
    }
}

// Written behind, a long listing goes out of buffers handed over as they
// are: a write that fails among them, many buffers in, is told all the
// same, and the next listing, behind as well, comes out whole.
TEST_F(CliWhole, AWriteThatFailsManyBuffersInIsToldAndTheNextListingIsWhole) {
    // Lines of a thousand bytes, each told from the others.
    auto lines = [](char c, std::size_t size) {
        std::string text;
        for (int i = 0; text.size() < size; ++i) text += std::to_string(i) + std::string(990, c) + "\n";
        return text;
    };
    const std::string longer = lines('a', 1 << 20), shorter = lines('b', 400 << 10);
    tmp.write("a.ng", database(longer));
    tmp.write("b.ng", database(shorter));
    tmp.write("A.TXT", "earlier");
    Console small;
    small.file_limit = 640 << 10;
    Outcome r = nglist(tmp, tmp.path(), {"*.NG"}, small);
    EXPECT_EQ(r.status, 1);
    const std::string said = "nglist: cannot write " + named("A.TXT") + ": ";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err.substr(0, 200);
    EXPECT_EQ(tmp.read("A.TXT"), "earlier");
    std::string want = kHeaderListing;
    for (std::size_t at = 0, lf; (lf = shorter.find('\n', at)) != std::string::npos; at = lf + 1)
        want += shorter.substr(at, lf - at) + "\r\n";
    EXPECT_TRUE(tmp.read("B.TXT") == want);
    EXPECT_EQ(scratch(), std::vector<std::string>{});
}

// The last chance a network file system has to say that writes failed is
// the close: the listing is not written, whether it is new or replaces one.
TEST_F(CliWhole, AListingWhoseCloseFailsIsNotWritten) {
    if (!faults_reach()) GTEST_SKIP() << "no faults reach this program";
    tmp.mkdir("list");
    tmp.write("list/a.ng", database("a\n"));
    for (const bool earlier : {false, true}) {
        if (earlier) tmp.write("list/A.TXT", "earlier");
        Console console;
        console.faults = {{"FAULTS_CLOSE_IN", tmp / "list"}};
        Outcome r = nglist(tmp, tmp / "list", {"A.NG"}, console);
        EXPECT_EQ(r.status, 1) << earlier;
        EXPECT_EQ(r.err, "0 \r" + kClear + "nglist: cannot write " + named("list/A.TXT") + ": " + std::strerror(EIO) + "\n")
            << earlier;
        if (earlier) EXPECT_EQ(tmp.read("list/A.TXT"), "earlier");
        else EXPECT_FALSE(tmp.exists("list/A.TXT"));
        EXPECT_EQ(scratch("list"), std::vector<std::string>{}) << earlier;
    }
}

TEST_F(CliWhole, AReadThatFailsIsSaidAndLeavesTheEarlierListing) {
    if (!faults_reach()) GTEST_SKIP() << "no faults reach this program";
    // The last byte a space run's count, which comes in a read of its own.
    const std::string run_at_end = database("a\nb     ");
    ASSERT_EQ(static_cast<unsigned char>(run_at_end[run_at_end.size() - 2]), ng::RAW_SPACE_RUN);
    struct Case {
        const char* what;
        std::string db;
        std::size_t good;   // bytes read before the failure
    } cases[] = {
        {"in the signature", database(""), 1},
        {"in the header of a database of its length", database(""), 10},
        {"in the header of a longer one", database("one\ntwo\n"), 100},
        {"in the body", database("one\ntwo\n"), 378 + 4},
        {"at a space run's count", run_at_end, run_at_end.size() - 1},
    };
    const std::string said = "nglist: cannot read " + named("a.ng") + ": " + std::strerror(EIO) + "\n";
    for (const Case& c : cases) {
        tmp.write("a.ng", c.db);
        tmp.write("b.ng", database("b\n"));
        tmp.write("A.TXT", "earlier");
        Console console;
        console.faults = {{"FAULTS_READ", tmp / "a.ng"}, {"FAULTS_READ_AFTER", std::to_string(c.good)}};
        Outcome r = nglist(tmp, tmp.path(), {"A.NG", "B.NG"}, console);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(said), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find("nglist:"), r.err.find(said)) << c.what << ": said once";
        EXPECT_EQ(r.err.rfind("nglist:"), r.err.find(said)) << c.what << ": said once";
        EXPECT_EQ(tmp.read("A.TXT"), "earlier") << c.what;
        EXPECT_EQ(tmp.read("B.TXT"), kHeaderListing + "b\r\n") << c.what;
        EXPECT_EQ(scratch(), std::vector<std::string>{}) << c.what;
    }
}

TEST_F(CliWhole, TwoRunsInOneDirectoryEachWriteWholeListings) {
    // The first run is held in the middle of its listing while the second
    // writes the same listing from start to end.
    tmp.mkdir("work");
    tmp.mkdir("a");
    tmp.mkdir("b");
    // Long lines: some of the first run's listing has gone to the disk
    // before its progress fills the pipe.
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += std::string(100, 'x') + "\n";
    tmp.write("a/notes.ng", database(lines));
    tmp.write("b/notes.ng", database("b\n"));
    Outcome second{};
    int st = held_run(tmp / "work", {"..\\A\\NOTES.NG"}, "/dev/null",
                      [&](pid_t) { second = nglist(tmp, tmp / "work", {"..\\B\\NOTES.NG"}); });
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0);
    EXPECT_EQ(second.status, 0);
    std::string crlf;
    for (int i = 0; i < 20000; ++i) crlf += std::string(100, 'x') + "\r\n";
    EXPECT_TRUE(tmp.read("work/NOTES.TXT") == kHeaderListing + crlf) << "not the first run's listing, whole";
    EXPECT_EQ(scratch("work"), std::vector<std::string>{});
}

// Where the file system makes unnamed files, the listing has no name until
// it is whole: a run killed outright leaves no part of it behind.
TEST_F(CliWhole, ARunKilledOutrightLeavesNothingBehind) {
    if (target().windows) GTEST_SKIP() << "unnamed files of Linux's own";
    int probe = ::open(tmp.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "the file system makes no unnamed files";
    ::close(probe);
    tmp.write("big.ng", database(many_lines()));
    for (bool earlier : {false, true}) {
        if (earlier) tmp.write("BIG.TXT", "earlier");
        int st = held_run(tmp.path(), {"BIG.NG"}, "/dev/null", [&](pid_t pid) { kill(pid, SIGKILL); });
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << earlier << ": status " << st;
        EXPECT_EQ(scratch(), std::vector<std::string>{}) << earlier;
        if (earlier)
            EXPECT_EQ(tmp.read("BIG.TXT"), "earlier");
        else
            EXPECT_FALSE(tmp.exists("BIG.TXT"));
    }
}

// Where it makes none (a FUSE view), the listing is written under a
// scratch name, and takes its name, new or replaced, just as whole.
TEST_F(CliWhole, ListingsAreWholeWhereNoFileCanBeUnnamed) {
    tmp.mkdir("real");
    tmp.mkdir("view");
    tmp.write("real/a.ng", database("a\n"));
    tmp.write("real/b.ng", database("b\n"));
    tmp.write("real/B.TXT", "earlier");
    Outcome r;
    {
        View view(tmp / "real", tmp / "view");
        if (!view.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
        r = nglist(tmp, tmp / "view", {"*.NG"});
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tmp.read("real/A.TXT"), kHeaderListing + "a\r\n");
    EXPECT_EQ(tmp.read("real/B.TXT"), kHeaderListing + "b\r\n");
    EXPECT_EQ(scratch("real"), std::vector<std::string>{});
}

// A read-only listing (no write bits) is not replaced, whoever runs: root
// too, as DOS refuses a read-only file.
TEST_F(CliSafety, AReadOnlyListingIsRefused) {
    tmp.write("a.ng", database("a\n"));
    tmp.write("b.ng", database("b\n"));
    tmp.write("A.TXT", "earlier");
    ASSERT_EQ(chmod((tmp / "A.TXT").c_str(), 0444), 0);
    Outcome r = nglist(tmp, tmp.path(), {"*.NG"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nglist: cannot create " + named("A.TXT") + ": is read-only; not replaced\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(tmp.read("A.TXT"), "earlier");
    EXPECT_EQ(tmp.read("B.TXT"), kHeaderListing + "b\r\n");
    chmod((tmp / "A.TXT").c_str(), 0644);
}

TEST_F(CliWhole, AReplacedListingKeepsItsPermissions) {
    if (target().windows) GTEST_SKIP() << "permission bits of the host's own";
    tmp.write("a.ng", database("a\n"));
    tmp.write("A.TXT", "earlier");
    ASSERT_EQ(chmod((tmp / "A.TXT").c_str(), 0640), 0);
    EXPECT_EQ(nglist(tmp, tmp.path(), {"A.NG"}).status, 0);
    EXPECT_EQ(tmp.read("A.TXT"), kHeaderListing + "a\r\n");
    struct stat st;
    ASSERT_EQ(stat((tmp / "A.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Carrying the bits over is a courtesy: a file system that refuses chmod
// (FUSE views, network mounts) still gets the listing.
TEST_F(CliWhole, ARefusedChmodCostsNoListing) {
    if (!faults_reach()) GTEST_SKIP() << "no faults reach this program";
    struct Case {
        int refusal;
        bool made;
    } cases[] = {{ENOSYS, true}, {EPERM, true}, {EOPNOTSUPP, true}, {EIO, false}};
    tmp.write("a.ng", database("a\n"));
    for (const Case& c : cases) {
        tmp.write("A.TXT", "earlier");
        ASSERT_EQ(chmod((tmp / "A.TXT").c_str(), 0640), 0);
        Console console;
        console.faults = {{"FAULTS_CHMOD_ERRNO", std::to_string(c.refusal)}};
        Outcome r = nglist(tmp, tmp.path(), {"A.NG"}, console);
        EXPECT_EQ(r.status, c.made ? 0 : 1) << c.refusal << ": " << r.err;
        EXPECT_EQ(tmp.read("A.TXT"), c.made ? kHeaderListing + "a\r\n" : "earlier") << c.refusal;
        if (!c.made) {
            EXPECT_EQ(r.err, "nglist: cannot create " + named("A.TXT") + ": " + std::strerror(c.refusal) + "\n");
        }
        EXPECT_EQ(scratch(), std::vector<std::string>{}) << c.refusal;
    }
}

// ---- never the database, standard output or standard error

TEST_F(CliSafety, AFileThatHoldsTheDatabaseIsTakenForIt) {
    // Where two names of one file cannot be told apart (another view of
    // the folder, another drive letter for it), a file of the database's
    // size, time and first bytes is taken for the database.
    const std::string db = database("keep me\n");
    struct Case {
        std::string at_listing;
        bool same_time;
        bool replaced;
    } cases[] = {
        {db, true, false},                                 // a copy in every respect
        {db, false, true},                                 // another time: another file
        {"XX" + db.substr(2), true, true},                  // other bytes
    };
    for (const Case& c : cases) {
        tmp.write("notes.ng", db);
        tmp.write("NOTES.TXT", c.at_listing);
        const timespec when[2] = {{1000000000, 0}, {1000000000, 0}}, other[2] = {{1000000500, 0}, {1000000500, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "notes.ng").c_str(), when, 0), 0);
        ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "NOTES.TXT").c_str(), c.same_time ? when : other, 0), 0);
        Outcome r = nglist(tmp, tmp.path(), {"NOTES.NG"});
        EXPECT_EQ(r.status, c.replaced ? 0 : 1) << c.same_time;
        EXPECT_EQ(tmp.read("NOTES.TXT"), c.replaced ? kHeaderListing + "keep me\r\n" : c.at_listing) << c.same_time;
        if (!c.replaced) {
            EXPECT_EQ(r.err, "nglist: " + named("NOTES.TXT") + ": is the database being converted; not replaced\n");
        }
        EXPECT_EQ(tmp.read("notes.ng"), db);
    }
}

TEST_F(CliSafety, NeverReplacesTheProgramsOwnStandardOutputOrError) {
    tmp.write("a.ng", database("a\n"));
    tmp.write("b.ng", database("b\n"));
    struct Case {
        bool is_output;
        const char* said;
    } cases[] = {{true, "output"}, {false, "error"}};
    for (const Case& c : cases) {
        Console console;
        (c.is_output ? console.stdout_path : console.stderr_path) = tmp / "A.TXT";
        Outcome r = nglist(tmp, tmp.path(), {"*.NG"}, console);
        EXPECT_EQ(r.status, 1) << c.said;
        std::string log = c.is_output ? plain_lines(tmp.read("A.TXT")) : r.out;
        std::string errors = c.is_output ? r.err : plain_lines(tmp.read("A.TXT"));
        EXPECT_NE(log.find(file_line(root + "\\B.NG")), std::string::npos) << c.said;
        EXPECT_NE(errors.find("nglist: cannot create " + named("A.TXT") + ": is the program's standard " + c.said +
                              "; not replaced\n"),
                  std::string::npos)
            << c.said << ": " << errors;
        EXPECT_EQ(tmp.read("B.TXT"), kHeaderListing + "b\r\n") << c.said;
    }
}

// Where identity cannot tell, a file of the size and first bytes of what
// standard output holds is taken for it: a true copy is refused too.
TEST_F(CliSafety, AFileThatHoldsWhatStandardOutputHoldsIsTakenForIt) {
    if (target().windows) GTEST_SKIP() << "a regular file's kind, told by the POSIX host";
    tmp.write("a.ng", database("a\n"));
    tmp.write("b.ng", database("b\n"));
    // What standard output holds once B.NG's file line is out.
    const std::string so_far = file_line(root + "\\A.NG") + kHeaderReport + file_line(root + "\\B.NG");
    std::string other = so_far;
    other[1] = 'X';
    struct Case {
        std::string at_listing;
        bool refused;
    } cases[] = {{"", false}, {so_far, true}, {other, false}};
    for (const Case& c : cases) {
        tmp.write("B.TXT", c.at_listing);
        Console console;
        console.stdout_path = tmp / "log";
        Outcome r = nglist(tmp, tmp.path(), {"*.NG"}, console);
        EXPECT_EQ(r.status, c.refused ? 1 : 0) << c.at_listing.size();
        EXPECT_EQ(tmp.read("B.TXT"), c.refused ? c.at_listing : kHeaderListing + "b\r\n") << c.at_listing.size();
        if (c.refused) {
            EXPECT_EQ(r.err, "0 \r" + kClear + "nglist: cannot create " + named("B.TXT") +
                                 ": is the program's standard output; not replaced\n");
        }
    }
}

TEST_F(CliSafety, NeverReplacesStandardOutputOrErrorSeenThroughAnotherView) {
    // The console file in the folder, the listing's name in a view of it:
    // one file that identity cannot tell, known by what the run wrote.
    struct Case {
        bool is_output;
        const char* said;
    } cases[] = {{true, "output"}, {false, "error"}};
    for (const Case& c : cases) {
        TempDir t;
        t.mkdir("real");
        t.mkdir("view");
        t.write("real/a.ng", database("a\n"));
        t.write("real/b.ng", database("b\n"));
        Console console;
        (c.is_output ? console.stdout_path : console.stderr_path) = t / "real/B.TXT";
        Outcome r;
        {
            View view(t / "real", t / "view");
            if (!view.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
            r = nglist(t, t / "view", {"*.NG"}, console);
        }
        EXPECT_EQ(r.status, 1) << c.said;
        std::string log = c.is_output ? t.read("real/B.TXT") : r.out;
        std::string errors = c.is_output ? r.err : t.read("real/B.TXT");
        EXPECT_EQ(log, file_line(dos_path(t.path()) + "\\VIEW\\A.NG") + kHeaderReport +
                           file_line(dos_path(t.path()) + "\\VIEW\\B.NG")) << c.said;
        EXPECT_NE(errors.find("nglist: cannot create " + host_shown(t / "view/B.TXT") + ": is the program's standard " +
                              c.said + "; not replaced\n"),
                  std::string::npos)
            << c.said << ": " << errors;
        EXPECT_EQ(t.read("real/A.TXT"), kHeaderListing + "a\r\n") << c.said;
    }
}

// ---- listings go to the current directory, and nowhere else

TEST_F(CliSafety, ListingsGoToTheCurrentDirectoryBesideACaseTwin) {
    if (target().windows) GTEST_SKIP() << "names of one case of the host's own";
    // `work` beside `WORK`: the DOS name of the one leads to the other.
    tmp.mkdir("work");
    tmp.mkdir("WORK");
    tmp.mkdir("databases");
    tmp.write("databases/tools.ng", database("tools\n"));
    tmp.write("databases/here.ng", database("elsewhere\n"));
    tmp.write("work/here.ng", database("here\n"));
    const std::vector<std::string> cases[] = {
        {"..\\DATABASES\\TOOLS.NG", "HERE.NG"},
        {tmp / "databases/TOOLS.NG", "HERE.NG"},
        {dos_path(tmp / "databases") + "\\*.NG", "HERE.NG"},
    };
    for (const auto& args : cases) {
        Outcome r = nglist(tmp, tmp / "work", args);
        EXPECT_EQ(r.status, 0) << args[0] << r.err;
        EXPECT_EQ(tmp.read("work/TOOLS.TXT"), kHeaderListing + "tools\r\n") << args[0];
        EXPECT_EQ(tmp.read("work/HERE.TXT"), kHeaderListing + "here\r\n") << args[0];
        EXPECT_EQ(names_in(tmp / "WORK", ""), std::vector<std::string>{}) << args[0];
        EXPECT_FALSE(tmp.exists("databases/TOOLS.TXT")) << args[0];
        EXPECT_FALSE(tmp.exists("databases/HERE.TXT")) << args[0];
        std::filesystem::remove(tmp / "work/TOOLS.TXT");
        std::filesystem::remove(tmp / "work/HERE.TXT");
    }
}

// The run's directory, renamed or removed while it converts, with another
// made at its path: the listings go where the run is, or nowhere.
TEST_F(CliSafety, ListingsFollowTheCurrentDirectoryWhenItIsRenamed) {
    if (target().windows) GTEST_SKIP() << "a directory in use cannot be renamed on Windows";
    for (bool removed : {false, true}) {
        TempDir t;
        t.mkdir("work");
        t.write("work/a.ng", database(many_lines()));
        t.write("work/b.ng", database("b\n"));
        t.write("work/c.ng", database("c\n"));
        int st = held_run(t / "work", {"*.NG", "C.NG"}, "/dev/null", [&](pid_t) {
            if (removed)
                std::filesystem::remove_all(t / "work");
            else
                std::filesystem::rename(t / "work", t / "moved");
            t.mkdir("work");   // another directory where it was
            t.write("work/b.ng", database("another\n"));
            t.write("work/c.ng", database("another\n"));
        });
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, removed ? 1 : 0) << removed;
        EXPECT_EQ(names_in(t / "work", ""), (std::vector<std::string>{"b.ng", "c.ng"})) << removed;
        if (!removed) {
            EXPECT_TRUE(t.exists("moved/A.TXT"));
            EXPECT_EQ(t.read("moved/B.TXT"), kHeaderListing + "b\r\n");
            EXPECT_EQ(t.read("moved/C.TXT"), kHeaderListing + "c\r\n");
            EXPECT_EQ(names_in(t / "moved", ".nglist-"), std::vector<std::string>{});
        }
    }
}

TEST_F(CliSafety, NeverReplacesTheDatabaseSeenThroughAnotherView) {
    if (target().windows) GTEST_SKIP() << "a FUSE view of the host's own";
    // bindfs shows the folder again on a device of its own: the database and
    // the listing's name there are one file that identity cannot tell.
    tmp.mkdir("real");
    tmp.mkdir("view");
    const std::string db = database("keep me\n");
    tmp.write("real/notes.txt", db);
    Outcome r;
    {
        View view(tmp / "real", tmp / "view");
        if (!view.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
        r = nglist(tmp, tmp / "view", {tmp / "real/NOTES.TXT"});
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "nglist: " + named("view/notes.txt") + ": is the database being converted; not replaced\n");
    EXPECT_EQ(tmp.read("real/notes.txt"), db);
}
