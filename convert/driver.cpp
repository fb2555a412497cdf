// The driver's work on one match: its file line, the database opened and
// its listing created, the conversion, and what stopped it said.
#include "driver.h"

#include "reader.h"
#include "state.h"

#include <cstring>

static_assert(sizeof Output >= sizeof Path + dos::MAX_NAME + 4, "Output holds a path, a name and .TXT");

int exit_status = 0;

namespace {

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

// Every message: "nglist: <what><path>: <why><cause>".  What was shown of
// the file before goes out first, so that in a log of both streams the
// message follows its file line.  Inlined, so that a build whose search
// never fails to list (NGLIST.COM) has complain() as it would alone.
[[gnu::always_inline]] inline void say(const char* what, const char* path, const char* why, const char* cause) {
    dos::std_output.flush();
    dos::std_error.print("nglist: %s%s: %s%s\n", what, path, why, cause);
    dos::std_error.flush();
    exit_status = 1;
}

}  // namespace

void complain(const char* what, const char* path, const char* why) { say(what, path, why, ""); }

void complain_unlisted(const dos::Unlisted& unlisted) {
    say("", dos::host_spelling(unlisted.where), "cannot list the directory: ", dos::error_text(unlisted.err));
}

namespace {

// About the file Output names, as the user's system spells it.
void complain(const char* what, const char* why) { ::complain(what, dos::host_spelling(Output), why); }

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

}  // namespace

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
    return convert_opened();
}

bool convert_opened() {
    // The body stage runs after a fault of the header's too; the first fault
    // is the one said.
    ReadFault fault = NGHeader();
    ReadFault body = NGBody();
    if (fault.kind == ReadFault::NONE) fault = body;
    fp.close();
    bool whole = fault.kind == ReadFault::NONE && !dos::interrupted();
    bool unnamed;
    bool written = ot.close(whole, &unnamed);

    if (dos::interrupted()) return false;
    // A failed write stops the reading without a fault of its own.
    if (fault.kind != ReadFault::NONE) {
        compose(Path, DTA.name);
        complain("cannot read ", fault.kind == ReadFault::FAILED ? dos::error_text(fault.error) : "file ended early");
        return false;
    }
    if (!written) {
        listing_path();
        // Written whole, it could not take the name: the earlier file stays.
        complain(unnamed ? "cannot replace " : "cannot write ", dos::error_text(ot.error()));
        return false;
    }
    return true;
}

