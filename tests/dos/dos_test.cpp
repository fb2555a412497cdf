// NGLIST.COM in DOSBox, headless, against the Linux build on the same
// files.  tests/dos/run.sh builds both and runs this with NGLIST_DOS_COM
// naming NGLIST.COM and NGLIST_DOS_STDERR naming STDERR.COM (which puts a
// program's standard error in a file, as the DOS shell cannot); without
// them every test is skipped.
//
// Every case runs in one start of DOSBox: C: and D: are temporary
// directories, E: a 360 KB floppy image, F: another one that mtools fills
// beforehand, from the Linux side, all but 2 KiB, and whose volume label
// reads as a listing's name, G: a third whose root directory mtools fills,
// H: a fourth with no free cluster.  Each case leaves its console text,
// standard error, errorlevel, the current directories of C: and D: and the
// listings it wrote in C:\OUT\<case>\, which the tests compare with what
// they expect and with what the Linux build makes of the same bytes.
#include "examples/encoder.h"
#include "tests/tempdir.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// ---- the files

std::string database(const std::string& title, const std::string& text) {
    return ng::header(title, {"Made for the DOS tests", "of nglist", "", "", "Edition 1"}, 2, -1, 3) +
           ng::body(text);
}

// Lines of text of every length up to `width`, about `n` bytes of them.
std::string text(std::size_t n, std::size_t width, unsigned seed) {
    static const char* const words[] = {"harbour", "tide", "knot", "\xC9\xCD\xBB", "anchor", "mast", "  keel",
                                        "bow       stern", "cleat", "Z", "e", "[line]", "a{b}c"};
    std::string t;
    while (t.size() < n) {
        std::size_t len = (seed = seed * 1103515245 + 12345) % width;
        std::string line;
        while (line.size() < len) line += std::string(words[((seed = seed * 1103515245 + 12345) >> 16) % 13]) + " ";
        t += line + "\n";
    }
    return t;
}

std::string run_of(unsigned blanks) { return {static_cast<char>(ng::RAW_SPACE_RUN), static_cast<char>(blanks ^ 0x1A)}; }

// The body bytes that put a space-run code at file offset `at`.
std::string run_at(std::size_t at, const std::string& head) {
    std::string b = head + ng::body(text(at, 70, 9));
    b.resize(at);
    // A raw line end for every byte that could be a space-run code of its own.
    for (std::size_t i = head.size(); i < b.size(); ++i)
        if (static_cast<unsigned char>(b[i]) == ng::RAW_SPACE_RUN) b[i] = static_cast<char>(ng::RAW_LINE_END);
    return b + run_of(40) + ng::body("after the run\n");
}

const std::string kHeader = ng::header("Corpus", {"one", "two", "three", "four", "five"}, 7, 8, 9);

// The databases that are converted one by one and compared byte for byte.
const std::map<std::string, std::string>& corpus() {
    static const std::map<std::string, std::string> files = {
        {"SAMPLE.NG", database("Sample", text(700, 60, 1))},
        {"BIG64K.NG", database("Past 64 KiB", text(100000, 120, 2))},
        {"BIG1M.NG", database("Past 1 MB", text(1100000, 200, 3))},
        // Longer than the DOS build's write buffer, its read buffer and 64 KiB.
        {"LONG.NG", database("Long lines", "short\n" + std::string(9000, 'x') + "\n" + std::string(70000, 'y') +
                                               "\n" + text(5000, 80, 4))},
        {"RUNEND.NG", kHeader + ng::body("the last byte starts a run\n") + static_cast<char>(ng::RAW_SPACE_RUN)},
        {"RUNBUF.NG", run_at(8191, kHeader)},   // its count is the next read's first byte
        {"RUNBUF2.NG", run_at(8192, kHeader)},
        {"SHORT.NG", kHeader.substr(0, 100)},
        {"EXACT.NG", kHeader},
        {"NOSIG.NG", ng::body(text(3000, 50, 5))},
        {"TRAIL.NG", database("Trailing", "line\ntext after the last line end")},
        {"CONTROL.NG", ng::header("\x1B]0;title\x07\x1B[2J", {"\x1B[31mred", "", "", "", ""}) + ng::body("x\n")},
        {"EMPTY.NG", ""},
    };
    return files;
}

// The tree the cases run in: paths under the temporary directory, whose
// "c/" and "d/" are the drives C: and D:.
std::map<std::string, std::string> tree() {
    std::map<std::string, std::string> t = {
        {"c/ROOT.NG", database("Root of C", "C:\\\n")},
        // What "/?" would name as a pattern: the root, a name of one letter.
        {"c/X", database("One letter", "x\n")},
        {"c/WORK/WORK.NG", database("Work", "work\n")},
        {"c/WORK/SUB/SUB.NG", database("Sub", "sub\n")},
        {"d/DROOT.NG", database("Root of D", "D:\\\n")},
        {"d/DATA/DATA.NG", database("Data", "data\n")},
        {"d/LIB/LIB.NG", database("Lib", "lib\n")},
        {"c/BEH/LIB/TOOLS.NG", database("Tools", "new tools\n")},
        {"c/BEH/LIB/TOOLS.OLD", database("Old tools", "old tools\n")},
        {"c/BEH/KEEP.TXT", "not to be replaced\r\n"},
        {"c/BEH/MIXED/ONE.NG", database("One", "one\n")},
        {"c/BEH/DEV/prn.ng", "a host file that DOS takes for the printer"},
        {"c/BEH/DEV/aux", "and one for the serial port"},
        // A database of any name, which D: shows as D:\KEEP.TXT.
        {"c/DB/KEEP.TXT", database("Notes", "reached through two drives\n")},
        // Read at once, and with a listing that F: has no room for.
        {"c/FAT/BIG.NG", database("Big", text(5000, 70, 6))},
        {"c/FAT/RO.NG", database("Read-only", "ro\n")},
        // Named as the first names DOSBox's create-unique-file call (5Ah)
        // hands out in every start, and as the program's first scratch name.
        {"c/UNIQ/NWLRBBMQ", database("Unique", "named as a scratch file\n")},
        {"c/UNIQ/BHCDARZO", "the user's own file"},
        {"c/UNIQ/NGL00000.$$$", "a file of the scratch name"},
        // Copied where standard output or error is sent into their listings' names.
        {"c/RED/OUT.NG", database("Out", "out\n")},
        {"c/RED/TWO.NG", database("Two", "two\n")},
        {"c/RED/THREE.NG", database("Three", "three\n")},
        {"c/RED/ERR.NG", database("Err", "err\n")},
    };
    for (const auto& [name, bytes] : corpus()) t["c/CORPUS/" + name] = bytes;
    for (const char* name : {"TOOL.NG", "TOOLS.NG", "TOOLSX.NG", "TOOLS.NGX", "TOOLS", "NOEXT", "AXB.NG", "AXXB.NG",
                             "AB.NG", "ACD.NG", "BA.NG", "README.TXT", "LONGNAME.NG"})
        t["c/PAT/" + std::string(name)] = database(name, "x\n");
    return t;
}
const char* const kDirectories[] = {"c/RED4", "c/BEH/MIXED/DIR.NG", "c/PAT/SUB.D", "c/PATS", "c/REF/ONE.TXT", "c/WHOLE", "c/INT",
                                    "c/WORK/SUB/DEEP", "c/LONG", "c/TAIL", "c/HELP"};

// What F: holds before the run: earlier listings, and a file that leaves
// 2 KiB free.
const std::string kEarlierBig = std::string(3000, 'o') + "\r\nthe earlier listing\r\n";
const std::string kEarlierReadOnly = "a read-only listing\r\n";
constexpr std::size_t kRoomLeft = 2048;
// F:'s volume label, which reads as ONE.TXT.
const std::string kLabel = "ONE     TXT";
// The entries of G:'s root directory, all taken before the run.
constexpr int kRootEntries = 16;

// "c/WORK/WORK.NG" as DOS names it.
std::string dos_path(std::string host) {
    std::string p(1, static_cast<char>(host[0] - 'a' + 'A'));
    p += ':';
    for (char c : host.substr(1)) p += c == '/' ? '\\' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return p;
}

std::string crlf(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t i = 0; !from.empty() && (i = s.find(from, i)) != std::string::npos; i += to.size())
        s.replace(i, from.size(), to);
    return s;
}

std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "<missing>";
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// "TOOLS" of "C:\BEH\LIB\TOOLS.OLD".
std::string base_name(const std::string& dos_file) {
    std::string name = dos_file.substr(dos_file.rfind('\\') + 1);
    return name.substr(0, name.find('.'));
}

// ---- the Linux build

struct Result {
    std::string out, err, listing;
    int status;
};

// The Linux build's nglist run in `dir` with `args`.
Result linux_run(const std::string& dir, const Names& args, const std::string& listing = "") {
    std::string command = "cd " + shell_quoted(dir) + " && " + shell_quoted(NGLIST_BIN);
    for (const std::string& a : args) {
        command += ' ';
        command += shell_quoted(a);
    }
    command += " > .out 2> .err";
    int st = std::system(command.c_str());
    return {read_file(dir + "/.out"), read_file(dir + "/.err"), listing.empty() ? "" : read_file(dir + "/" + listing),
            WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}

// The Linux build's console text, standard error and listing for a
// database, with the path of its file line and messages written as
// `dos_file`, and line ends as on DOS.
struct Reference {
    std::string console, err, listing;
    int status;
};

Reference reference(const TempDir& tmp, const std::string& bytes, const std::string& dos_file) {
    static int n = 0;
    std::string dir = "ref";
    dir += std::to_string(++n);
    tmp.mkdir(dir);
    tmp.write(dir + "/IN.NG", bytes);
    Result r = linux_run(tmp / dir, {"IN.NG"}, "IN.TXT");
    std::string linux_file = dos_path("c" + tmp.path() + "/" + dir + "/IN.NG");
    return {crlf(replace_all(r.out, linux_file, dos_file)), crlf(replace_all(r.err, linux_file, dos_file)),
            r.listing, r.status};
}

// ---- the run in DOSBox

// One run of NGLIST.COM.
struct Case {
    std::string name;      // its folder: C:\OUT\<name>
    std::string drive;     // the default drive, "C:" by default
    std::string c_cwd, d_cwd;   // current directories, C:\WORK and D:\DATA by default
    std::string args;
    Names listings;        // listings to clear before and keep after, as DOS paths
    bool closed = false;   // run with standard output and standard error closed
    std::string before = "";   // batch lines that prepare the run
    int break_after = 0;   // timer ticks into the run when Ctrl-Break comes
    // With `in_shell`, the call is a line of a batch file of its own, run
    // by a second shell whose standard error STDERR.COM catches: a command
    // line longer than STDERR.COM's own.  CMDLINE, which `before` may set,
    // is cleared after it.
    bool in_shell = false;
    // Where standard output and standard error go, if not to C:\OUT\<name>\.
    std::string out_to = "", err_to = "";
    // The DOS version that DOSBox's VER SET gives the run in that shell
    // ("3 30"), which STDERR.COM could not start under; DOSBox's own, 5.0,
    // again after it.
    std::string version = "";
};

struct Outcome {
    std::string console, err;
    int status = -1;
    std::string c_cwd, d_cwd;   // as `cd` shows them afterwards
};

class Dosbox {
public:
    // Builds the tree, runs every case, keeps the outcomes.
    explicit Dosbox(const std::vector<Case>& cases) {
        for (const auto& [path, bytes] : tree()) {
            std::string dir = path.substr(0, path.rfind('/'));
            tmp_.mkdir(dir);
            tmp_.write(path, bytes);
        }
        for (const char* d : kDirectories) tmp_.mkdir(d);
        tmp_.mkdir("c/OUT");
        tmp_.mkdir("home");
        copy_program(std::getenv("NGLIST_DOS_COM"), "c/NGLIST.COM");
        copy_program(std::getenv("NGLIST_DOS_STDERR"), "c/STDERR.COM");
        // DOSBox 0.74 keeps one FAT sector in memory for all its disk
        // images, known by its number alone: F:'s FAT lies after 16
        // reserved sectors, so that no sector of it has the number of one
        // of E:'s, and each disk is read as its own.
        // G:'s after 32, and its root has room for kRootEntries names;
        // H:'s after 48.
        for (const char* image : {"e.ima", "f.ima", "g.ima", "h.ima"}) {
            std::string args = std::string(image[0] == 'f'   ? "-R 16 -n " + shell_quoted(kLabel) + " "
                                           : image[0] == 'g' ? "-R 32 -r " + std::to_string(kRootEntries) + " "
                                           : image[0] == 'h' ? "-R 48 "
                                                             : "") +
                               "-C " + shell_quoted(tmp_ / image) + " 360";
            std::string mkfs = "mkfs.fat " + args + " > /dev/null 2>&1 || /sbin/mkfs.fat " + args + " > /dev/null";
            if (std::system(mkfs.c_str()) != 0) ADD_FAILURE() << "mkfs.fat";
        }
        fill_f();
        fill_g();
        fill_h();

        std::string batch = "@echo off\r\n";
        for (const Case& c : cases) batch += steps(c);
        for (const Case& c : cases)
            if (c.in_shell) tmp_.write("c/" + c.name + ".BAT", "@echo off\r\n" + call(c));
        tmp_.write("c/RUN.BAT", batch);
        tmp_.write("dosbox.conf", config());
        std::string command = "cd " + shell_quoted(tmp_.path()) + " && HOME=" + shell_quoted(tmp_ / "home") +
                              " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 dosbox -conf dosbox.conf"
                              " > dosbox.log 2>&1";
        int st = std::system(command.c_str());
        if (st != 0) ADD_FAILURE() << "dosbox: " << tmp_.read("dosbox.log");
    }

    const TempDir& tmp() const { return tmp_; }

    // The names in a directory of an image ("e.ima", "/WHOLE"), as mtools
    // reads them from the Linux side.
    Names image_names(const std::string& image, const std::string& dir) const {
        std::string list = mtools("mdir -b", image, "::" + dir + "/");
        Names names;
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '/') line.pop_back();   // a directory
            if (!line.empty()) names.push_back(line.substr(line.rfind('/') + 1));
        }
        return sorted(names);
    }
    // A file's bytes on C:, D: or E:.
    std::string file(const std::string& dos_file) const {
        if (dos_file[0] != 'E') return read_file(host(dos_file));
        std::string p = dos_file.substr(2);
        std::replace(p.begin(), p.end(), '\\', '/');
        return image_file("e.ima", p);
    }
    // A file's bytes in an image.
    std::string image_file(const std::string& image, const std::string& path) const {
        return mtools("mtype", image, shell_quoted("::" + path));
    }
    // What mattrib shows of a file in an image: "A    R     ::/RO.TXT".
    std::string image_attributes(const std::string& image, const std::string& path) const {
        return mtools("mattrib", image, "::" + path);
    }
    // An image's volume label.
    std::string image_label(const std::string& image) const { return mtools("mlabel -s", image, "::"); }
    // Whether fsck.fat, changing nothing, finds an image sound.
    bool image_sound(const std::string& image) const {
        std::string command = "fsck.fat -n " + shell_quoted(tmp_ / image) + " > /dev/null 2>&1 || /sbin/fsck.fat -n " +
                              shell_quoted(tmp_ / image) + " > /dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    Outcome outcome(const std::string& name) const {
        std::string dir = "c/OUT/" + name + "/";
        Outcome o;
        o.console = tmp_.read(dir + "OUT");
        o.err = tmp_.read(dir + "ERR");
        std::string level = tmp_.read(dir + "ERL");
        o.status = level == "<missing>" ? -1 : level.empty() ? 0 : 1;
        if (tmp_.read(dir + "ERL130") != "<missing>") o.status = 130;
        // What STDERR.COM says of NGLIST.COM itself: vectors left changed.
        EXPECT_EQ(o.err.find("STDERR: "), std::string::npos) << name << ": " << o.err;
        o.c_cwd = tmp_.read(dir + "CWDC");
        o.d_cwd = tmp_.read(dir + "CWDD");
        return o;
    }

    // The listing `dos_file` as the case left it.
    std::string listing(const std::string& name, const std::string& dos_file) const {
        return tmp_.read("c/OUT/" + name + "/" + dos_file.substr(dos_file.rfind('\\') + 1));
    }

    // The host path of a DOS path on C: or D:.
    std::string host(const std::string& dos_file) const {
        std::string p = std::string(1, static_cast<char>(dos_file[0] - 'A' + 'a')) + dos_file.substr(2);
        std::replace(p.begin(), p.end(), '\\', '/');
        return tmp_ / p;
    }

    // The bytes of a file on C: or D:, or on E:, where each file is a copy
    // of the one of its name in the tree.
    std::string bytes(const std::string& dos_file) const {
        if (dos_file[0] != 'E') return read_file(host(dos_file));
        std::string name = dos_file.substr(dos_file.rfind('\\') + 1);
        for (const auto& [path, content] : tree())
            if (path.substr(path.rfind('/') + 1) == name) return content;
        return "<not in the tree>";
    }

private:
    static Names sorted(Names n) {
        std::sort(n.begin(), n.end());
        return n;
    }

    // Runs an mtools command on an image; gives its output.
    std::string mtools(const std::string& command, const std::string& image, const std::string& args) const {
        std::string line = "MTOOLS_SKIP_CHECK=1 " + command + " -i " + shell_quoted(tmp_ / image) + " " + args +
                           " > " + shell_quoted(tmp_ / "mtools.out") + " 2>&1";
        if (std::system(line.c_str()) != 0) ADD_FAILURE() << line << ": " << tmp_.read("mtools.out");
        return tmp_.read("mtools.out");
    }

    // Copies FILL.BIN, as large as leaves `left` bytes free, into `image`.
    void fill(const std::string& image, std::size_t left) {
        std::string list = mtools("mdir", image, "::/");
        std::string free_line = list.substr(0, list.find(" bytes free"));
        free_line = free_line.substr(free_line.rfind('\n') + 1);
        std::size_t room = 0;
        for (char c : free_line)
            if (c >= '0' && c <= '9') room = room * 10 + static_cast<std::size_t>(c - '0');
        if (room <= left) {
            ADD_FAILURE() << list;
            return;
        }
        tmp_.write("FILL.BIN", std::string(room - left, 'f'));
        mtools("mcopy", image, shell_quoted(tmp_ / "FILL.BIN") + " ::/");
    }

    // F: holds the earlier listings, the read-only one marked so, and a
    // file that takes all but kRoomLeft bytes.
    void fill_f() {
        tmp_.mkdir("f");
        tmp_.write("f/BIG.TXT", kEarlierBig);
        tmp_.write("f/RO.TXT", kEarlierReadOnly);
        mtools("mcopy", "f.ima", shell_quoted(tmp_ / "f/BIG.TXT") + " " + shell_quoted(tmp_ / "f/RO.TXT") + " ::/");
        mtools("mattrib +r", "f.ima", "::/RO.TXT");
        fill("f.ima", kRoomLeft);
    }

    // H: holds an earlier listing, and a file that takes every cluster left.
    void fill_h() {
        mtools("mcopy", "h.ima", shell_quoted(tmp_ / "f/BIG.TXT") + " ::/");
        fill("h.ima", 0);
    }

    // G:'s root directory takes no more names.
    void fill_g() {
        tmp_.mkdir("g");
        std::string files;
        for (int i = 0; i < kRootEntries; ++i) {
            std::string name = "g/F";
            name += std::to_string(i) + ".BIN";
            tmp_.write(name, "g");
            files += shell_quoted(tmp_ / name) + " ";
        }
        mtools("mcopy", "g.ima", files + "::/");
    }

    void copy_program(const char* from, const std::string& to) {
        std::string command = "cp " + shell_quoted(from ? from : "/nonexistent") + " " + shell_quoted(tmp_ / to);
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot copy " << (from ? from : "");
    }

    static std::string or_default(const std::string& s, const char* d) { return s.empty() ? d : s; }

    std::string steps(const Case& c) const {
        std::string out = "C:\\OUT\\" + c.name + "\\";
        std::string s = "md " + out.substr(0, out.size() - 1) + "\r\n";
        s += "cd C:" + or_default(c.c_cwd, "\\WORK") + "\r\n";
        s += "cd D:" + or_default(c.d_cwd, "\\DATA") + "\r\n";
        for (const std::string& l : c.listings) s += "if exist " + l + " del " + l + "\r\n";
        s += c.before;
        s += or_default(c.drive, "C:") + "\r\n";
        std::string err = c.closed ? "-" : or_default(c.err_to, (out + "ERR").c_str());
        if (c.in_shell)
            s += "C:\\STDERR.COM " + err + " Z:\\COMMAND.COM /C C:\\" + c.name + ".BAT\r\nset CMDLINE=\r\n";
        else
            s += "C:\\STDERR.COM " + (c.break_after ? "+" + std::to_string(c.break_after) + " " : "") + err + " " +
                 call(c);
        s += "C:\r\ncd > " + out + "CWDC\r\nD:\r\ncd > " + out + "CWDD\r\nC:\r\n";
        for (const std::string& l : c.listings) s += "if exist " + l + " copy " + l + " " + out + " > NUL\r\n";
        return s;
    }

    // NGLIST.COM run with the case's arguments, and its errorlevel kept.
    static std::string call(const Case& c) {
        std::string out = "C:\\OUT\\" + c.name + "\\";
        std::string s = c.version.empty() ? "" : "ver set " + c.version + "\r\n";
        s += "C:\\NGLIST.COM" + (c.args.empty() ? "" : " " + c.args) + " > " +
             or_default(c.out_to, (out + "OUT").c_str()) + "\r\n";
        // The shell makes the file whether or not the condition holds.
        s += "if errorlevel 1 echo failed > " + out + "ERL\r\n";
        if (c.break_after) s += "if errorlevel 130 if not errorlevel 131 echo 130 > " + out + "ERL130\r\n";
        if (!c.version.empty()) s += "ver set 5 0\r\n";
        return s;
    }

    std::string config() const {
        return "[sdl]\noutput=surface\n"
               "[dosbox]\nmemsize=16\ncaptures=" + tmp_ / "home" + "\n"
               "[cpu]\ncore=dynamic\ncycles=max\n"
               "[mixer]\nnosound=true\n"
               "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
               "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n"
               "[dos]\nxms=false\nems=false\numb=false\n"
               "[autoexec]\n"
               "mount c " + tmp_ / "c" + "\n"
               "mount d " + tmp_ / "d" + " -label TESTVOL\n"
               "imgmount e " + tmp_ / "e.ima" + " -t floppy\n"
               "imgmount f " + tmp_ / "f.ima" + " -t floppy\n"
               "imgmount g " + tmp_ / "g.ima" + " -t floppy\n"
               "imgmount h " + tmp_ / "h.ima" + " -t floppy\n"
               "C:\ncall C:\\RUN.BAT\nexit\n";
    }

    TempDir tmp_;
};

// ---- the cases

// The file lines of a console text, in order.
Names file_lines(const std::string& console) {
    Names found;
    const std::string mark = "\r\nFile          : ";
    for (std::size_t i = 0; (i = console.find(mark, i)) != std::string::npos;) {
        i += mark.size();
        found.push_back(console.substr(i, console.find("\r\n", i) - i));
    }
    return found;
}

Names sorted(Names n) {
    std::sort(n.begin(), n.end());
    return n;
}

// The messages ("nglist: ...") among a standard error's bytes.
Names messages(const std::string& err) {
    Names found;
    for (std::size_t i = 0; (i = err.find("nglist: ", i)) != std::string::npos;) {
        std::size_t e = err.find("\r\n", i);
        found.push_back(err.substr(i, e - i));
        i = e;
    }
    return found;
}

// The path, the behaviour and the disk-full cases: which files the file
// lines show (converted, or shown and passed over), the errorlevel, and
// the messages.
struct Scenario {
    Case c;
    Names converted, passed;
    int status;
    Names messages;
};

// A command line of 127 characters, past the 126 that DOS passes: cut there,
// its last pattern C:\PAT\TOOLS.NG would be C:\PAT\TOOLS, another file.
const Names kLongConverted = {"C:\\PAT\\LONGNAME.NG", "C:\\PAT\\README.TXT", "C:\\PAT\\TOOLSX.NG", "C:\\PAT\\AXXB.NG",
                              "C:\\PAT\\TOOL.NG",     "C:\\PAT\\AXB.NG",     "C:\\PAT\\ACD.NG",    "C:\\PAT\\TOOLS.NG"};
const std::string kLongLine = [] {
    std::string s;
    for (const std::string& f : kLongConverted) s += (s.empty() ? "" : " ") + f;
    return s;
}();
const Names kLongRefused = {"nglist: the command line may be longer than the 126 characters DOS passes"};
// Two patterns and blanks, `n` characters: with the blank before them, the
// command tail DOS passes is one more.
std::string padded(std::size_t n) { return "C:\\PAT\\AB.NG" + std::string(n - 24, ' ') + "C:\\PAT\\BA.NG"; }
// A case run under another DOS version ("3 30").
Case under_version(const std::string& name, const std::string& version, const Names& listings) {
    Case c{name, "", "\\BEH", "", "MIXED\\ONE.NG", listings};
    c.in_shell = true;
    c.version = version;
    return c;
}
const Names kOldDos = {"nglist: needs DOS 3.3 or later"};

// A case run in a second shell, in `cwd`, with CMDLINE as `cmdline` (none
// if empty).
Case long_line(const std::string& name, const std::string& cmdline, const std::string& args = kLongLine,
               const std::string& cwd = "\\LONG") {
    Case c{name, "", cwd, "", args, {}};
    c.in_shell = true;
    if (!cmdline.empty()) c.before = "set CMDLINE=" + cmdline + "\r\n";
    return c;
}

// The first conversions of the run: the scratch file is made where files
// have the names 5Ah gives first, NWLRBBMQ (the database, on a host drive)
// then BHCDARZO (beside the listing, on a FAT disk).
const Scenario kUnique[] = {
    {{"UNIQC", "", "\\UNIQ", "", "NWLRBBMQ", {"C:\\UNIQ\\NWLRBBMQ.TXT"}}, {"C:\\UNIQ\\NWLRBBMQ"}, {}, 0, {}},
    {{"UNIQE", "E:", "", "", "C:\\UNIQ\\NWLRBBMQ", {"E:\\UNIQ\\NWLRBBMQ.TXT"}, false,
      "md E:\\UNIQ\r\ncd E:\\UNIQ\r\ncopy C:\\UNIQ\\*.* E:\\UNIQ > NUL\r\n"},
     {"C:\\UNIQ\\NWLRBBMQ"}, {}, 0, {}},
};

const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> s = {
        kUnique[0], kUnique[1],
        // The path cases: C:\WORK and D:\DATA current, C:\WORK\SUB and D:\LIB there, no Q:.
        {{"P1", "", "", "", "*.NG", {"C:\\WORK\\WORK.TXT"}}, {"C:\\WORK\\WORK.NG"}, {}, 0, {}},
        {{"P2", "", "", "", "SUB\\*.NG", {"C:\\WORK\\SUB.TXT"}}, {"C:\\WORK\\SUB\\SUB.NG"}, {}, 0, {}},
        {{"P3", "", "", "", "..\\*.NG", {"C:\\WORK\\ROOT.TXT"}}, {"C:\\ROOT.NG"}, {}, 0, {}},
        {{"P4", "", "", "", "\\*.NG", {"C:\\WORK\\ROOT.TXT"}}, {"C:\\ROOT.NG"}, {}, 0, {}},
        {{"P5", "", "", "", "C:\\WORK\\SUB\\*.NG", {"C:\\WORK\\SUB.TXT"}}, {"C:\\WORK\\SUB\\SUB.NG"}, {}, 0, {}},
        {{"P6", "", "", "", "D:*.NG", {"C:\\WORK\\DATA.TXT"}}, {"D:\\DATA\\DATA.NG"}, {}, 0, {}},
        {{"P7", "", "", "", "D:\\LIB\\*.NG", {"C:\\WORK\\LIB.TXT"}}, {"D:\\LIB\\LIB.NG"}, {}, 0, {}},
        {{"P8", "", "", "", "NOSUCH\\*.NG", {}}, {}, {}, 1, {}},
        {{"P9", "", "", "", "Q:*.NG", {}}, {}, {}, 1, {}},
        {{"P10", "", "", "", "sub\\*.ng", {"C:\\WORK\\SUB.TXT"}}, {"C:\\WORK\\SUB\\SUB.NG"}, {}, 0, {}},
        {{"P11", "", "\\", "", "*.NG", {"C:\\ROOT.TXT"}}, {"C:\\ROOT.NG"}, {}, 0, {}},
        {{"P12", "", "", "\\", "D:*.NG", {"C:\\WORK\\DROOT.TXT"}}, {"D:\\DROOT.NG"}, {}, 0, {}},
        {{"P13", "", "", "", "WORK.NG SUB\\SUB.NG", {"C:\\WORK\\WORK.TXT", "C:\\WORK\\SUB.TXT"}},
         {"C:\\WORK\\WORK.NG", "C:\\WORK\\SUB\\SUB.NG"}, {}, 0, {}},
        // Beyond DOS's limits: C:\WORK and eight steps more are longer than
        // a DOS directory may be.
        {{"P14", "", "", "", "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\*.NG", {}},
         {}, {}, 1, {}},

        // Behaviours, in C:\BEH, which holds no listing yet.
        {{"B1", "", "\\BEH", "", "*.TXT", {}}, {}, {"C:\\BEH\\KEEP.TXT"}, 1,
         {"nglist: C:\\BEH\\KEEP.TXT: is the database being converted; not replaced"}},
        {{"B2", "", "\\BEH", "", "..\\BEH\\KEEP.TXT", {}}, {}, {"C:\\BEH\\KEEP.TXT"}, 1,
         {"nglist: C:\\BEH\\KEEP.TXT: is the database being converted; not replaced"}},
        {{"B3", "", "\\BEH", "", "LIB\\TOOLS.*", {"C:\\BEH\\TOOLS.TXT"}},
         {"C:\\BEH\\LIB\\TOOLS.NG", "C:\\BEH\\LIB\\TOOLS.OLD"}, {}, 0, {}},
        {{"B4", "", "\\BEH", "", "MIXED\\*.NG", {"C:\\BEH\\ONE.TXT"}}, {"C:\\BEH\\MIXED\\ONE.NG"},
         {"C:\\BEH\\MIXED\\DIR.NG"}, 0, {}},
        // Arguments split as DOS C start-up code splits them.
        {{"B13", "", "\\BEH", "", "  \"MIXED\\ONE.NG\"  \"NOTHING\"HERE ", {"C:\\BEH\\ONE.TXT"}}, {"C:\\BEH\\MIXED\\ONE.NG"},
         {}, 1, {}},
        // . and .. are never matches.
        {{"B12", "", "\\BEH", "", "MIXED\\*.*", {"C:\\BEH\\ONE.TXT"}}, {"C:\\BEH\\MIXED\\ONE.NG"},
         {"C:\\BEH\\MIXED\\DIR.NG"}, 0, {}},
        {{"B5", "", "\\BEH", "", "D:\\*.*", {"C:\\BEH\\DROOT.TXT"}}, {"D:\\DROOT.NG"}, {"D:\\DATA", "D:\\LIB"}, 0, {}},
        {{"B6", "", "\\BEH", "", "DEV\\*.*", {}}, {}, {"C:\\BEH\\DEV\\PRN.NG", "C:\\BEH\\DEV\\AUX"}, 1, {}},
        {{"B7", "", "\\BEH", "", "CON", {}}, {}, {"C:\\BEH\\CON"}, 1, {}},
        {{"B8", "", "\\BEH", "", "NUL.NG", {}}, {}, {"C:\\BEH\\NUL"}, 1, {}},
        {{"B9", "", "\\BEH", "", "", {}}, {}, {}, 0, {}},
        {{"B10", "", "\\BEH", "", "NOTHING.*", {}}, {}, {}, 1, {}},
        {{"B11", "", "\\BEH", "", "nothing.* MIXED\\ONE.NG", {"C:\\BEH\\ONE.TXT"}}, {"C:\\BEH\\MIXED\\ONE.NG"}, {}, 1,
         {}},
        // DOS searches as it goes: in the current directory of a FAT disk,
        // *.* meets the listings it has just written, and leaves them be.
        {{"LIVE", "E:", "", "", "*.*", {"E:\\ONE.TXT", "E:\\TOOLS.TXT"}, false,
          "cd E:\\\r\ncopy C:\\BEH\\MIXED\\ONE.NG E:\\ > NUL\r\ncopy C:\\BEH\\LIB\\TOOLS.OLD E:\\ > NUL\r\n"},
         {"E:\\ONE.NG", "E:\\TOOLS.OLD"}, {"E:\\ONE.TXT", "E:\\TOOLS.TXT", "E:\\UNIQ"}, 1,
         {"nglist: E:\\ONE.TXT: is the database being converted; not replaced",
          "nglist: E:\\TOOLS.TXT: is the database being converted; not replaced"}},

        // A name without an extension on a FAT disk, which DOSBox gives with
        // a dot there.
        {{"BAREE", "E:", "", "", "*", {"E:\\BARE\\NOEXT.TXT"}, false,
          "md E:\\BARE\r\ncopy C:\\PAT\\NOEXT E:\\BARE\\ > NUL\r\ncd E:\\BARE\r\n"},
         {"E:\\BARE\\NOEXT"}, {}, 0, {}},

        // Names a listing does not take: what has them stays as it was.
        {{"RO", "F:", "", "", "C:\\FAT\\RO.NG", {}}, {}, {"C:\\FAT\\RO.NG"}, 1,
         {"nglist: cannot create F:\\RO.TXT: is read-only; not replaced"}},
        {{"LABEL", "F:", "", "", "C:\\BEH\\MIXED\\ONE.NG", {}}, {}, {"C:\\BEH\\MIXED\\ONE.NG"}, 1,
         {"nglist: cannot create F:\\ONE.TXT: is a volume label; not replaced"}},
        {{"ISDIR", "", "\\REF", "", "C:\\BEH\\MIXED\\ONE.NG", {}}, {}, {"C:\\BEH\\MIXED\\ONE.NG"}, 1,
         {"nglist: cannot create C:\\REF\\ONE.TXT: is a directory"}},
        {{"ISDIRE", "E:", "", "", "C:\\BEH\\MIXED\\ONE.NG", {}, false, "md E:\\DIRS\r\nmd E:\\DIRS\\ONE.TXT\r\ncd E:\\DIRS\r\n"},
         {}, {"C:\\BEH\\MIXED\\ONE.NG"}, 1, {"nglist: cannot create E:\\DIRS\\ONE.TXT: is a directory"}},
        // Where DOS takes no new file: a root directory with no entry left,
        // a drive of DOSBox's own.
        {{"ROOTFULL", "G:", "", "", "C:\\BEH\\MIXED\\ONE.NG", {}}, {}, {"C:\\BEH\\MIXED\\ONE.NG"}, 1,
         {"nglist: cannot create G:\\ONE.TXT: the directory is full or the drive takes no new files"}},
        {{"DRIVEZ", "Z:", "", "", "C:\\BEH\\MIXED\\ONE.NG", {}}, {}, {"C:\\BEH\\MIXED\\ONE.NG"}, 1,
         {"nglist: cannot create Z:\\ONE.TXT: the directory is full or the drive takes no new files"}},

        // A last step empty or of dots names a directory: it matches
        // nothing, where DOS's search would give the directory's own entry.
        {{"DOTS", "", "\\WORK\\SUB", "", ". .. C: C:. .\\. DEEP\\. DEEP\\.. ..\\SUB\\. DEEP\\", {}}, {}, {}, 1, {}},
        {{"DOTSE", "E:", "", "", ". .. E: E:. DEEP\\. DEEP\\..", {}, false,
          "md E:\\DOTS\r\nmd E:\\DOTS\\DEEP\r\ncd E:\\DOTS\r\n"},
         {}, {}, 1, {}},
        // A directory named as itself is still shown and passed over.
        {{"DOTNAME", "", "", "", "SUB SUB.", {}}, {}, {"C:\\WORK\\SUB", "C:\\WORK\\SUB"}, 1, {}},

        // DOS 3.3 or later; DOSBox's own is 5.0.
        {under_version("VER211", "2 11", {}), {}, {}, 1, kOldDos},
        {under_version("VER320", "3 20", {}), {}, {}, 1, kOldDos},
        {under_version("VER330", "3 30", {"C:\\BEH\\ONE.TXT"}), {"C:\\BEH\\MIXED\\ONE.NG"}, {}, 0, {}},

        // A command line that fills the 126 characters DOS passes, which
        // DOSBox's shell also gives of a longer one: taken whole from
        // CMDLINE when that names this program and goes on as the tail DOS
        // passed, else refused with nothing converted.  CMDLINE may be left
        // from another line.
        {long_line("LONGNONE", ""), {}, {}, 1, kLongRefused},
        {long_line("LONGOTHR", "OTHER " + kLongLine), {}, {}, 1, kLongRefused},
        {long_line("LONGSTAL", "NGLIST C:\\PAT\\AB.NG"), {}, {}, 1, kLongRefused},
        {long_line("LONGPART", "nglist " + kLongLine.substr(0, 60)), {}, {}, 1, kLongRefused},
        {long_line("LONGNAME", "nglist " + kLongLine), kLongConverted, {}, 0, {}},
        {long_line("LONGPATH", "C:\\NGLIST.COM " + kLongLine), kLongConverted, {}, 0, {}},
        {long_line("TAIL126", "", padded(125), "\\TAIL"), {}, {}, 1, kLongRefused},
        {long_line("TAIL125", "", padded(124), "\\TAIL"), {"C:\\PAT\\AB.NG", "C:\\PAT\\BA.NG"}, {}, 0, {}},
    };
    return s;
}

// The patterns, run on C:\PAT by DOS and by the Linux build's imitation of
// DOS: the names each matches, and why they differ where they do.
struct Pattern {
    const char* mask;
    const char* dos;
    const char* imitation;   // nullptr: the same as DOS
    const char* why;
};

const Pattern kPatterns[] = {
    {"TOOL?.NG", "TOOL.NG TOOLS.NG", nullptr, ""},
    {"TOOLS.NG?", "TOOLS.NG TOOLS.NGX", nullptr, ""},
    {"*.", "NOEXT TOOLS", nullptr, ""},
    {"NOEXT.", "NOEXT", nullptr, ""},
    {"TOOLS.*", "TOOLS TOOLS.NG TOOLS.NGX", nullptr, ""},
    {"*.*",
     "AB.NG ACD.NG AXB.NG AXXB.NG BA.NG LONGNAME.NG NOEXT README.TXT SUB.D TOOL.NG TOOLS TOOLS.NG TOOLS.NGX TOOLSX.NG",
     nullptr, ""},
    {"?????.NG", "AB.NG ACD.NG AXB.NG AXXB.NG BA.NG TOOL.NG TOOLS.NG", nullptr, ""},
    {"TOOL??.*", "TOOL.NG TOOLS TOOLS.NG TOOLS.NGX TOOLSX.NG", nullptr, ""},
    {"A?B.NG", "AXB.NG", nullptr, ""},
    {"*.?", "NOEXT SUB.D TOOLS", nullptr, ""},
    {"tools.ng", "TOOLS.NG", nullptr, ""},
    {"???", "", nullptr, ""},
    {"*", "NOEXT TOOLS",
     "AB.NG ACD.NG AXB.NG AXXB.NG BA.NG LONGNAME.NG NOEXT README.TXT SUB.D TOOL.NG TOOLS TOOLS.NG TOOLS.NGX TOOLSX.NG",
     "DOS reads * as a name of wildcards and no extension; the imitation, as Windows, as any name"},
    {"A*B.NG", "AB.NG ACD.NG AXB.NG AXXB.NG", "AB.NG AXB.NG AXXB.NG",
     "DOS ignores what follows a * up to the dot; the imitation, as Windows, matches it"},
    {"*B.NG", "AB.NG ACD.NG AXB.NG AXXB.NG BA.NG LONGNAME.NG TOOL.NG TOOLS.NG TOOLSX.NG", "AB.NG AXB.NG AXXB.NG",
     "the same"},
    {"LONGNAMEXYZ.NG", "LONGNAME.NG", "",
     "DOS cuts a name to eight characters and three; the imitation keeps long host names whole"},
    {"TOOLS.NGXX", "TOOLS.NGX", "", "the same"},
};

std::string joined(const Names& n) {
    std::string s;
    for (const std::string& x : n) s += (s.empty() ? "" : " ") + x;
    return s;
}

// The cases' folders: M1, M2, ... for the patterns, C and the database's
// name for the corpus.
std::string pattern_case(std::size_t i) {
    std::string name = "M";
    return name += std::to_string(i + 1);
}

std::string corpus_case(const std::string& file) {
    std::string name = "C";
    return name += file.substr(0, std::min<std::size_t>(file.find('.'), 7));
}

// A listing that F: has no room for, where an earlier one is.
const Case kFull = {"FULL", "F:", "", "", "C:\\FAT\\BIG.NG", {}};
// Listings on H:, which has no free cluster: over an earlier one, and new.
const Case kNoCluster = {"NOCLUST", "H:", "", "", "C:\\FAT\\BIG.NG C:\\FAT\\RO.NG", {}};

// An earlier listing, far longer than the new one, replaced: in a host
// directory (C:) and on a FAT disk (E:).  The directory holds nothing else.
struct Whole {
    Case c;
    std::string image, dir;   // where E:'s directory is in its image
};
const Whole kWhole[] = {
    {{"WHOLEC", "", "\\WHOLE", "", "C:\\BEH\\MIXED\\ONE.NG", {}, false,
      "copy C:\\CORPUS\\BIG64K.NG C:\\WHOLE\\ONE.TXT > NUL\r\n"},
     "", ""},
    {{"WHOLEE", "E:", "", "", "C:\\BEH\\MIXED\\ONE.NG", {}, false,
      "md E:\\WHOLE\r\ncd E:\\WHOLE\r\ncopy C:\\CORPUS\\BIG64K.NG E:\\WHOLE\\ONE.TXT > NUL\r\n"},
     "e.ima", "/WHOLE"},
};

// Standard output or error sent into a listing's name: the listing is
// refused, and the file that takes the stream is left to it.  Each case
// runs in a directory of its own, on E: (a FAT disk) or C:.
struct Redirected {
    Case c;
    std::string out, err;   // the files that took standard output and error
    std::string dir;        // the case's directory
    Names shown, messages, names;
};
Case redirected(const std::string& name, const std::string& dir, const std::string& args, const std::string& copied,
                const std::string& out_to, const std::string& err_to) {
    Case c{name, dir.substr(0, 2), dir[0] == 'C' ? dir.substr(2) : "", "", args, {}};
    if (dir[0] == 'E') c.before = "md " + dir + "\r\ncd " + dir + "\r\n";
    c.before += copied;
    c.out_to = out_to;
    c.err_to = err_to;
    return c;
}
const Redirected kRedirected[] = {
    {redirected("REDOUT1", "E:\\RED1", "OUT.NG", "copy C:\\RED\\OUT.NG E:\\RED1 > NUL\r\n", "OUT.TXT", ""),
     "E:\\RED1\\OUT.TXT", "C:\\OUT\\REDOUT1\\ERR", "E:\\RED1", {"E:\\RED1\\OUT.NG"},
     {"nglist: cannot create E:\\RED1\\OUT.TXT: is the program's standard output; not replaced"}, {"OUT.NG", "OUT.TXT"}},
    // Written to before the name comes: the message before it flushes
    // the report.  THREE.TXT, an earlier listing, is replaced.
    {redirected("REDOUT2", "E:\\RED2", "*.NG",
                "md E:\\RED2\\TWO.TXT\r\ncopy C:\\RED\\TWO.NG E:\\RED2 > NUL\r\ncopy C:\\RED\\OUT.NG E:\\RED2 > NUL\r\n"
                "copy C:\\RED\\THREE.NG E:\\RED2 > NUL\r\ncopy C:\\BEH\\KEEP.TXT E:\\RED2\\THREE.TXT > NUL\r\n",
                "OUT.TXT", ""),
     "E:\\RED2\\OUT.TXT", "C:\\OUT\\REDOUT2\\ERR", "E:\\RED2",
     {"E:\\RED2\\TWO.NG", "E:\\RED2\\OUT.NG", "E:\\RED2\\THREE.NG"},
     {"nglist: cannot create E:\\RED2\\TWO.TXT: is a directory",
      "nglist: cannot create E:\\RED2\\OUT.TXT: is the program's standard output; not replaced"},
     {"OUT.NG", "OUT.TXT", "THREE.NG", "THREE.TXT", "TWO.NG", "TWO.TXT"}},
    {redirected("REDERR", "E:\\RED3", "ERR.NG", "copy C:\\RED\\ERR.NG E:\\RED3 > NUL\r\n", "", "E:\\RED3\\ERR.TXT"),
     "C:\\OUT\\REDERR\\OUT", "E:\\RED3\\ERR.TXT", "E:\\RED3", {"E:\\RED3\\ERR.NG"},
     {"nglist: cannot create E:\\RED3\\ERR.TXT: is the program's standard error; not replaced"}, {"ERR.NG", "ERR.TXT"}},
    {redirected("REDOUTC", "C:\\RED4", "OUT.NG", "copy C:\\RED\\OUT.NG C:\\RED4 > NUL\r\n", "OUT.TXT", ""),
     "C:\\RED4\\OUT.TXT", "C:\\OUT\\REDOUTC\\ERR", "C:\\RED4", {"C:\\RED4\\OUT.NG"},
     {"nglist: cannot create C:\\RED4\\OUT.TXT: is the program's standard output; not replaced"}, {"OUT.NG", "OUT.TXT"}},
};

// Ctrl-Break while a listing is written over an earlier one: BIG1M.NG
// takes DOSBox far longer than two ticks.
const Case kBreak = {"BREAK", "", "\\INT", "", "C:\\CORPUS\\BIG1M.NG", {}, false,
                     "copy C:\\BEH\\KEEP.TXT C:\\INT\\BIG1M.TXT > NUL\r\n", 2};

// The database reached through D:, put over C:\DB for this case alone,
// as the listing's name: the two names DOS gives it differ, and only its
// content tells that it is the one being read.  The last case run.
const Case kNotes = {"NOTES", "D:", "", "\\", "C:\\DB\\KEEP.TXT", {}, false,
                     "mount -u d > NUL\r\nmount d c/DB > NUL\r\n"};
// A conversion with no standard output or error: the next handles DOS
// gives out are 1 and 2, and they must not be the database and the listing.
const Case kClosed = {"CLOSED", "", "\\BEH", "", "MIXED\\ONE.NG", {"C:\\BEH\\ONE.TXT"}, true};

// Asking for the usage or the version, in an empty C:\HELP: "/?" would be
// C:\X as a pattern.
const Case kHelp[] = {
    {"HELP1", "", "\\HELP", "", "/?", {}},
    {"HELP2", "", "\\HELP", "", "--help", {}},
    {"HELP3", "", "\\HELP", "", "--version", {}},
    {"HELP4", "", "\\HELP", "", "C:\\X /?", {}},
};

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const Case& c : kHelp) cases.push_back(c);
    for (const Scenario& r : scenarios()) cases.push_back(r.c);
    cases.push_back(kFull);
    cases.push_back(kNoCluster);
    for (const Redirected& r : kRedirected) cases.push_back(r.c);
    cases.push_back(kClosed);
    for (const Whole& w : kWhole) cases.push_back(w.c);
    cases.push_back(kBreak);
    for (const auto& [name, bytes] : corpus())
        cases.push_back({corpus_case(name), "", "\\CORPUS", "", name, {"C:\\CORPUS\\" + base_name(name) + ".TXT"}});
    for (std::size_t i = 0; i < std::size(kPatterns); ++i)
        cases.push_back({pattern_case(i), "", "\\PATS", "", std::string("C:\\PAT\\") + kPatterns[i].mask, {}});
    cases.push_back(kNotes);
    return cases;
}

class Dos : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::getenv("NGLIST_DOS_COM") && std::getenv("NGLIST_DOS_STDERR"))
            dosbox = std::make_unique<Dosbox>(all_cases());
    }
    static void TearDownTestSuite() { dosbox.reset(); }
    void SetUp() override {
        if (!dosbox) GTEST_SKIP() << "NGLIST_DOS_COM and NGLIST_DOS_STDERR name NGLIST.COM and STDERR.COM";
    }

    static std::unique_ptr<Dosbox> dosbox;
};

std::unique_ptr<Dosbox> Dos::dosbox;

// What the console shows for a file line: the Linux build's text for the
// same bytes if it was converted, the file line alone if it was passed
// over.
std::string expected_console(const Names& shown, const Names& converted, std::map<std::string, Reference>& refs,
                             const TempDir& tmp, const Dosbox& box) {
    std::string want;
    for (const std::string& f : shown) {
        if (std::find(converted.begin(), converted.end(), f) == converted.end()) {
            want += "\r\nFile          : " + f + "\r\n";
            continue;
        }
        if (!refs.count(f)) refs.emplace(f, reference(tmp, box.bytes(f), f));
        want += refs.at(f).console;
    }
    return want;
}

TEST_F(Dos, PathsDrivesAndBehavioursAsOnTheOtherHosts) {
    TempDir tmp;
    std::map<std::string, Reference> refs;
    for (const Scenario& r : scenarios()) {
        SCOPED_TRACE(r.c.name + ": " + r.c.args);
        Outcome o = dosbox->outcome(r.c.name);
        EXPECT_EQ(o.status, r.status);
        Names shown = file_lines(o.console);
        Names want = r.converted;
        want.insert(want.end(), r.passed.begin(), r.passed.end());
        EXPECT_EQ(sorted(shown), sorted(want));
        EXPECT_EQ(o.console, expected_console(shown, r.converted, refs, tmp, *dosbox));
        EXPECT_EQ(messages(o.err), r.messages);
        // Every drive's current directory is what it was.
        EXPECT_EQ(o.c_cwd, "C:" + (r.c.c_cwd.empty() ? std::string("\\WORK") : r.c.c_cwd) + "\r\n");
        EXPECT_EQ(o.d_cwd, "D:" + (r.c.d_cwd.empty() ? std::string("\\DATA") : r.c.d_cwd) + "\r\n");
        // Each listing is the one of the last match of its name converted.
        for (const std::string& l : r.c.listings) {
            std::string from;
            for (const std::string& f : shown)
                if (base_name(f) == base_name(l) && std::count(r.converted.begin(), r.converted.end(), f)) from = f;
            ASSERT_FALSE(from.empty()) << l;
            EXPECT_EQ(dosbox->listing(r.c.name, l), refs.at(from).listing) << l;
        }
    }
}

TEST_F(Dos, AskingForHelpShowsTheUsageAndConvertsNothing) {
    for (const Case& c : kHelp) {
        SCOPED_TRACE(c.name + ": " + c.args);
        Outcome o = dosbox->outcome(c.name);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        if (c.args == "--version") {
            EXPECT_EQ(o.console, "nglist " NGLIST_VERSION "\r\n");
            continue;
        }
        EXPECT_EQ(o.console.rfind("usage: nglist PATTERN...\r\n       nglist --help | --version | /?\r\n", 0), 0u)
            << o.console;
        EXPECT_NE(o.console.find("\r\nManual: NGLIST.DOC, beside NGLIST.COM\r\n"), std::string::npos) << o.console;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dosbox->tmp() / "c/HELP"));
}

TEST_F(Dos, ACutCommandLineConvertsNothing) {
    // The refusals run first: nothing is in C:\LONG but what the later
    // cases, given the whole line through CMDLINE, write there.
    Names names;
    for (const auto& e : std::filesystem::directory_iterator(dosbox->tmp() / "c/LONG"))
        names.push_back(e.path().filename().string());
    ASSERT_EQ(kLongLine.size(), 127u);
    EXPECT_EQ(kLongLine.substr(0, 124).substr(112), "C:\\PAT\\TOOLS");
    EXPECT_EQ(sorted(names), (Names{"ACD.TXT", "AXB.TXT", "AXXB.TXT", "LONGNAME.TXT", "README.TXT", "TOOL.TXT",
                                    "TOOLS.TXT", "TOOLSX.TXT"}));
    TempDir tmp;
    EXPECT_TRUE(dosbox->tmp().read("c/LONG/TOOLS.TXT") == reference(tmp, dosbox->bytes("C:\\PAT\\TOOLS.NG"), "").listing);
}

TEST_F(Dos, AFullDiskIsReportedAndLeavesTheEarlierListingAsItWas) {
    TempDir tmp;
    Reference want = reference(tmp, dosbox->bytes("C:\\FAT\\BIG.NG"), "C:\\FAT\\BIG.NG");
    ASSERT_GT(want.listing.size(), 2 * kRoomLeft);
    Outcome o = dosbox->outcome(kFull.name);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, want.console);
    EXPECT_EQ(messages(o.err), Names{"nglist: cannot write F:\\BIG.TXT: Disk full"});
    EXPECT_EQ(dosbox->image_file("f.ima", "/BIG.TXT"), kEarlierBig);
    // The new file is gone, and every cluster it took is free again.
    EXPECT_EQ(dosbox->image_names("f.ima", ""), (Names{"BIG.TXT", "FILL.BIN", "RO.TXT"}));
    EXPECT_TRUE(dosbox->image_sound("f.ima"));
}

TEST_F(Dos, ADiskWithNoFreeClusterIsFullBeforeAnythingIsWritten) {
    Outcome o = dosbox->outcome(kNoCluster.name);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, "\r\nFile          : C:\\FAT\\BIG.NG\r\n\r\nFile          : C:\\FAT\\RO.NG\r\n");
    EXPECT_EQ(messages(o.err),
              (Names{"nglist: cannot create H:\\BIG.TXT: Disk full", "nglist: cannot create H:\\RO.TXT: Disk full"}));
    EXPECT_EQ(dosbox->image_file("h.ima", "/BIG.TXT"), kEarlierBig);
    EXPECT_EQ(dosbox->image_names("h.ima", ""), (Names{"BIG.TXT", "FILL.BIN"}));
    EXPECT_TRUE(dosbox->image_sound("h.ima"));
}

TEST_F(Dos, AListingReplacesAnEarlierOneWhole) {
    TempDir tmp;
    Reference want = reference(tmp, dosbox->bytes("C:\\BEH\\MIXED\\ONE.NG"), "C:\\BEH\\MIXED\\ONE.NG");
    for (const Whole& w : kWhole) {
        SCOPED_TRACE(w.c.name);
        Outcome o = dosbox->outcome(w.c.name);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.console, want.console);
        EXPECT_EQ(messages(o.err), Names{});
        if (w.image.empty()) {
            EXPECT_TRUE(dosbox->tmp().read("c/WHOLE/ONE.TXT") == want.listing);
            Names names;
            for (const auto& e : std::filesystem::directory_iterator(dosbox->tmp() / "c/WHOLE"))
                names.push_back(e.path().filename().string());
            EXPECT_EQ(names, Names{"ONE.TXT"});
        } else {
            EXPECT_TRUE(dosbox->image_file(w.image, w.dir + "/ONE.TXT") == want.listing);
            EXPECT_EQ(dosbox->image_names(w.image, w.dir), Names{"ONE.TXT"});
            EXPECT_TRUE(dosbox->image_sound(w.image));
        }
    }
}

TEST_F(Dos, TheScratchFileTakesNoNameThatIsThere) {
    // The conversions themselves are among the scenarios.
    Names want = {"BHCDARZO", "NGL00000.$$$", "NWLRBBMQ", "NWLRBBMQ.TXT"};
    Names names;
    for (const auto& e : std::filesystem::directory_iterator(dosbox->tmp() / "c/UNIQ"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(sorted(names), want);
    EXPECT_EQ(dosbox->image_names("e.ima", "/UNIQ"), want);
    for (const char* name : {"NWLRBBMQ", "BHCDARZO", "NGL00000.$$$"})
        EXPECT_TRUE(dosbox->image_file("e.ima", std::string("/UNIQ/") + name) == dosbox->bytes("C:\\UNIQ\\" + std::string(name)))
            << name;
    EXPECT_TRUE(dosbox->image_sound("e.ima"));
}

TEST_F(Dos, AListingNameThatTakesStandardOutputOrErrorIsRefused) {
    for (const Redirected& r : kRedirected) {
        SCOPED_TRACE(r.c.name);
        EXPECT_EQ(dosbox->outcome(r.c.name).status, 1);
        EXPECT_EQ(file_lines(dosbox->file(r.out)), r.shown);
        EXPECT_EQ(messages(dosbox->file(r.err)), r.messages);
        Names names;
        if (r.dir[0] == 'E') {
            std::string in_image = r.dir.substr(2);   // \RED1 as /RED1
            in_image[0] = '/';
            names = dosbox->image_names("e.ima", in_image);
        } else {
            for (const auto& e : std::filesystem::directory_iterator(dosbox->host(r.dir)))
                names.push_back(e.path().filename().string());
        }
        EXPECT_EQ(sorted(names), r.names);
    }
    EXPECT_EQ(dosbox->file("E:\\RED2\\THREE.TXT").rfind("!name : Three\r\n", 0), 0u);
    EXPECT_TRUE(dosbox->image_sound("e.ima"));
}

TEST_F(Dos, RefusedNamesStayAsTheyWere) {
    // The refusals themselves are among the scenarios.
    EXPECT_EQ(dosbox->image_file("f.ima", "/RO.TXT"), kEarlierReadOnly);
    EXPECT_NE(dosbox->image_attributes("f.ima", "/RO.TXT").find(" R "), std::string::npos);
    EXPECT_EQ(dosbox->image_label("f.ima"), " Volume label is " + kLabel + "\n");
    EXPECT_TRUE(std::filesystem::is_directory(dosbox->tmp() / "c/REF/ONE.TXT"));
    EXPECT_TRUE(std::filesystem::is_empty(dosbox->tmp() / "c/REF/ONE.TXT"));
}

TEST_F(Dos, CtrlBreakEndsTheRunAndLeavesTheEarlierListing) {
    Outcome o = dosbox->outcome(kBreak.name);
    EXPECT_EQ(o.status, 130);
    // What the console was given before goes out; no message follows.
    EXPECT_EQ(o.console.rfind("\r\nFile          : C:\\CORPUS\\BIG1M.NG\r\n", 0), 0u) << o.console.substr(0, 200);
    EXPECT_EQ(messages(o.err), Names{});
    Names names;
    for (const auto& e : std::filesystem::directory_iterator(dosbox->tmp() / "c/INT"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, Names{"BIG1M.TXT"});
    EXPECT_TRUE(dosbox->tmp().read("c/INT/BIG1M.TXT") == dosbox->tmp().read("c/BEH/KEEP.TXT"));
}

TEST_F(Dos, TheDatabaseThroughAnotherDriveIsNotReplaced) {
    Outcome o = dosbox->outcome(kNotes.name);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, "\r\nFile          : C:\\DB\\KEEP.TXT\r\n");
    EXPECT_EQ(messages(o.err), Names{"nglist: D:\\KEEP.TXT: is the database being converted; not replaced"});
    EXPECT_EQ(o.d_cwd, "D:\\\r\n");
    // Unchanged, as every file in the tree is (NothingThatIsReadIsChanged);
    // and nothing new beside it.
    Names names;
    for (const auto& e : std::filesystem::directory_iterator(dosbox->tmp() / "c/DB"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, Names{"KEEP.TXT"});
}

TEST_F(Dos, ClosedStandardStreamsTakeNoConsoleTextIntoAListing) {
    TempDir tmp;
    Reference want = reference(tmp, dosbox->bytes("C:\\BEH\\MIXED\\ONE.NG"), "C:\\BEH\\MIXED\\ONE.NG");
    Outcome o = dosbox->outcome(kClosed.name);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(dosbox->listing(kClosed.name, "C:\\BEH\\ONE.TXT"), want.listing);
}

TEST_F(Dos, ConvertsEveryDatabaseByteForByteAsTheLinuxBuild) {
    TempDir tmp;
    for (const auto& [name, bytes] : corpus()) {
        SCOPED_TRACE(name);
        Reference want = reference(tmp, bytes, "C:\\CORPUS\\" + name);
        Outcome o = dosbox->outcome(corpus_case(name));
        EXPECT_EQ(o.status, want.status);
        EXPECT_TRUE(o.console == want.console) << o.console.substr(0, 400) << "\n----\n" << want.console.substr(0, 400);
        EXPECT_TRUE(o.err == want.err) << o.err.size() << " bytes against " << want.err.size();
        EXPECT_TRUE(dosbox->listing(corpus_case(name), "C:\\CORPUS\\" + base_name(name) + ".TXT") == want.listing);
    }
}

TEST_F(Dos, NothingThatIsReadIsChanged) {
    for (const auto& [path, bytes] : tree()) EXPECT_TRUE(dosbox->tmp().read(path) == bytes) << path;
}

TEST_F(Dos, PatternsMatchAsOnDosWhereTheImitationFollowsIt) {
    TempDir tmp;
    std::string pat = dosbox->tmp() / "c/PAT/";
    for (std::size_t i = 0; i < std::size(kPatterns); ++i) {
        const Pattern& p = kPatterns[i];
        SCOPED_TRACE(p.mask);
        Names dos;
        for (const std::string& f : file_lines(dosbox->outcome(pattern_case(i)).console))
            dos.push_back(f.substr(f.rfind('\\') + 1));
        Names imitation;
        Result r = linux_run(tmp.path(), {pat + p.mask});
        for (const std::string& f : file_lines(crlf(r.out))) imitation.push_back(f.substr(f.rfind('\\') + 1));
        EXPECT_EQ(joined(sorted(dos)), p.dos);
        EXPECT_EQ(joined(sorted(imitation)), p.imitation ? p.imitation : p.dos) << p.why;
    }
}

}  // namespace
