// nglist: converts NG databases into text listings in the current directory.
//
// Exit status: 0 when every pattern converted at least one file and nothing
// failed (or when the usage was asked for and shown), 1 otherwise; a run
// ended by a signal ends as that signal ends a program.  A directory, FIFO
// or device among the matches is passed over and is no failure in itself.
#include "../pathlib/pathlib.h"
#include "driver.h"
#include "state.h"

#include <cerrno>
#include <cstring>

namespace {

// What --help (and /? where a slash begins an option: DOS and Windows)
// and --version show: every other argument is a pattern.
#if defined(NGLIST_DOS) || defined(_WIN32)
#define NGLIST_SLASH_HELP " | /?"
#else
#define NGLIST_SLASH_HELP ""
#endif
#if defined(NGLIST_DOS)
#define NGLIST_MANUAL "NGLIST.DOC, beside NGLIST.COM"
#elif defined(_WIN32)
#define NGLIST_MANUAL "nglist.htm, beside nglist.exe"
#else
#define NGLIST_MANUAL "man nglist (in a build directory, man -l nglist.1)"
#endif
const char kUsage[] =
    "usage: nglist PATTERN...\n"
    "       nglist --help | --version" NGLIST_SLASH_HELP "\n"
    "Writes each NG database a PATTERN names as NAME.TXT in the current directory.\n"
    "Manual: " NGLIST_MANUAL "\n";
const char kVersion[] = "nglist " NGLIST_VERSION "\n";

// What an argument that asks for the usage or the version shows; nullptr
// for a pattern.
const char* asked_for(const char* arg) {
    if (std::strcmp(arg, "--help") == 0 || (NGLIST_SLASH_HELP[0] && std::strcmp(arg, "/?") == 0)) return kUsage;
    if (std::strcmp(arg, "--version") == 0) return kVersion;
    return nullptr;
}

// Why a relative pattern cannot be searched, in the words of the user's
// system: without a path for the current directory, its matches could be
// neither named nor found again.
#if defined(NGLIST_DOS)
const char kNoCwd[] = "the current directory has no DOS name";
#elif defined(_WIN32)
const char kNoCwd[] = "the current directory cannot be used: its path is too long, is a network path, "
                      "or holds a name that is not valid Unicode";
#else
const char kNoCwd[] = "the current directory cannot be used: its path is too long or holds a name with a "
                      "backslash, or it was removed during the run";
#endif

// The argument as it was typed, for messages: verpat upper-cases it in
// place.  One longer than the room is shown cut, ending in "...".
char typed[dos::MAX_PATHLEN];

void keep_typed(const char* arg) {
    std::size_t n = std::strlen(arg);
    if (n < sizeof typed) {
        std::memcpy(typed, arg, n + 1);
    } else {
        std::memcpy(typed, arg, sizeof typed - 4);
        std::memcpy(typed + sizeof typed - 4, "...", 4);
    }
}

// What the console was given so far goes out; then the run ends as the
// signal that interrupted it would have ended it.
[[noreturn]] void end_interrupted() {
    dos::std_output.flush();
    dos::std_error.flush();
    dos::end_interrupted(dos::interrupted());
}

// Converts what each argument names; with one that asks for the usage or
// the version, shows it and converts nothing.
void convert_all(char** argv) {
    const char* refused;
    for (int i = 1; char* arg = dos::host_argument(argv, i, &refused); ++i)
        if (const char* text = refused ? nullptr : asked_for(arg)) {
            dos::std_output.write(text);
            return;
        }
    for (int i = 1; char* arg = dos::host_argument(argv, i, &refused); ++i) {
        // What the host cannot search as it was typed is said so, not
        // searched as another name.
        if (refused) {
            complain("", arg, refused);
            continue;
        }
        char here[] = "X.X";
        keep_typed(arg);
        verpat(arg, Path);
        verpat(here, OPath);
        if (!Path[0] || !OPath[0]) {
            complain("", typed, kNoCwd);
            continue;
        }

        bool converted = false;
        dos::Unlisted unlisted;
        unsigned found = dos::_dos_findfirst(arg, 0xFF, &DTA, dos::SEARCH_CANNOT_LIST ? &unlisted : nullptr);
        if (found == 0) {
            do {
                converted |= convert_match();
                if (dos::interrupted()) end_interrupted();
            } while (dos::_dos_findnext(&DTA) == 0);
        } else if (dos::SEARCH_CANNOT_LIST && found == dos::CANNOT_LIST) {
            complain_unlisted(unlisted);
        }
        if (!converted) exit_status = 1;
        if (dos::interrupted()) end_interrupted();
    }
}

}  // namespace

int main(int, char** argv) {
    dos::console_open();
    convert_all(argv);
    if (!dos::std_output.flush()) {
        dos::std_error.print("nglist: standard output: %s\n", dos::error_text(dos::std_output.error()));
        exit_status = 1;
    }
    // Whatever failed on standard error is told by the status alone.
    if (!dos::std_error.flush()) exit_status = 1;
    return exit_status;
}
