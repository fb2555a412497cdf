// nglist: converts NG databases into text listings in the current directory.
//
// Exit status: 0 when every pattern converted at least one file and nothing
// failed, 1 otherwise; a run ended by a signal ends as that signal ends a
// program.  A directory, FIFO or device among the matches is passed over
// and is no failure in itself.
#include "../pathlib/pathlib.h"
#include "reader.h"
#include "state.h"

#include <cerrno>
#include <cstring>

static_assert(sizeof Output >= sizeof Path + dos::MAX_NAME + 4, "Output holds a path, a name and .TXT");

namespace {

int status = 0;

// Writes `dir` followed by `name` into Output, cut to fit; gives where
// the name begins.
char* compose(const char* dir, const char* name) {
    std::size_t d = std::strlen(dir), n = std::strlen(name);
    if (d > sizeof Output - 1) d = sizeof Output - 1;
    if (n > sizeof Output - 1 - d) n = sizeof Output - 1 - d;
    std::memcpy(Output, dir, d);
    std::memcpy(Output + d, name, n);
    Output[d + n] = '\0';
    return Output + d;
}

// The directory ends in a backslash, so the name alone holds the dot of
// any extension.
void listing_path() { strmfe(compose(OPath, DTA.name), "TXT"); }

// One line on standard error: "nglist: <what> <path>: <why>".  What was
// shown of the file before goes out first, so that in a log of both
// streams the message follows its file line.
void complain(const char* what, const char* path, const char* why) {
    dos::std_output.flush();
    dos::std_error.print("nglist: %s%s: %s\n", what, path, why);
    dos::std_error.flush();
    status = 1;
}

void complain(const char* what, const char* why) { complain(what, Output, why); }

// Why a listing's name was not taken: what has it stays as it was.
const char* refusal(dos::OutFile::Create made) {
    switch (made) {
    case dos::OutFile::IS_STDOUT: return "is the program's standard output; not replaced";
    case dos::OutFile::IS_STDERR: return "is the program's standard error; not replaced";
    // It could lead the listing anywhere the link points.
    case dos::OutFile::IS_LINK: return "is a symbolic link; not written through";
    case dos::OutFile::IS_DIRECTORY: return "is a directory";
    case dos::OutFile::NOT_REGULAR: return "is not a regular file; not replaced";
    case dos::OutFile::READ_ONLY: return "is read-only; not replaced";
    default: return dos::error_text(ot.error());
    }
}

// Converts the current match; true if it was converted.  The listing is
// kept only when it is whole: a run cut short by a failure or a signal
// leaves any earlier listing of that name as it was.
bool convert_match() {
    compose(Path, DTA.name);
    dos::std_output.print("\nFile          : %s\n", Output);
    switch (fp.open(Output)) {
    case dos::InFile::NOT_REGULAR: return false;
    case dos::InFile::FAILED: complain("cannot open ", dos::error_text(fp.error())); return false;
    case dos::InFile::OPENED: break;
    }
    // The open file's own size: a directory entry may give a link's size,
    // or one gone stale.
    DTA.size = fp.size();

    listing_path();
    dos::OutFile::Create made = ot.create(Output, &fp);
    if (made != dos::OutFile::CREATED) {
        if (made == dos::OutFile::IS_INPUT)
            complain("", "is the database being converted; not replaced");
        else
            complain("cannot create ", refusal(made));
        fp.close();
        return false;
    }

    NGHeader();
    NGBody();
    bool cut_short = DTA.size > 0;
    int read_error = fp.error();
    fp.close();
    bool whole = !cut_short && !dos::interrupted();
    bool written = ot.close(whole);

    if (dos::interrupted()) return false;
    // A failed write stops the reading too: then the write is the fault.
    if (cut_short && (read_error || !ot.error())) {
        compose(Path, DTA.name);
        complain("cannot read ", read_error ? dos::error_text(read_error) : "file ended early");
        return false;
    }
    if (!written || cut_short) {
        listing_path();
        complain("cannot write ", dos::error_text(ot.error()));
        return false;
    }
    return true;
}

// What the console was given so far goes out; then the run ends as the
// signal that interrupted it would have ended it.
[[noreturn]] void end_interrupted() {
    dos::std_output.flush();
    dos::std_error.flush();
    dos::end_interrupted(dos::interrupted());
}

}  // namespace

int main(int, char** argv) {
    dos::console_open();
    const char* refused;
    for (int i = 1; char* arg = dos::host_argument(argv, i, &refused); ++i) {
        // What the host cannot search as it was typed is said so, not
        // searched as another name.
        if (refused) {
            complain("", arg, refused);
            continue;
        }
        char here[] = "X.X";
        verpat(arg, Path);
        verpat(here, OPath);
        // Without a DOS name for the current directory, the matches could be
        // neither named nor found again: a relative name would lead
        // elsewhere.
        if (!Path[0] || !OPath[0]) {
            complain("", arg, "the current directory has no DOS name");
            continue;
        }

        bool converted = false;
        if (dos::_dos_findfirst(arg, 0xFF, &DTA) == 0) {
            do {
                converted |= convert_match();
                if (dos::interrupted()) end_interrupted();
            } while (dos::_dos_findnext(&DTA) == 0);
        }
        if (!converted) status = 1;
        if (dos::interrupted()) end_interrupted();
    }
    if (!dos::std_output.flush()) {
        dos::std_error.print("nglist: standard output: %s\n", dos::error_text(dos::std_output.error()));
        status = 1;
    }
    dos::std_error.flush();
    return status;
}
