// The driver's work on one match (driver.cpp), apart from main(), so that
// the tests can run it on databases held in memory.
#pragma once

namespace dos {
struct Unlisted;
}

// 0, or 1 once anything failed.
extern int exit_status;

// Converts the current match (DTA, in the pattern's directory Path) into
// its listing in OPath: true if it was converted.  The listing is kept only
// when it is whole: a run cut short by a failure or a signal leaves any
// earlier listing of that name as it was.
bool convert_match();
// The part of convert_match() after the database is open in fp (DTA.size
// its size) and its listing created in ot: decodes it, closes both, and
// says what stopped it.
bool convert_opened();
// One line on standard error, "nglist: <what><path>: <why>", after what was
// shown of the file; the run's status becomes 1.  `path` is shown as it is
// given: a file's DOS path goes through dos::host_spelling first.
void complain(const char* what, const char* path, const char* why);
// As complain(), of a directory that a search could not list.
void complain_unlisted(const dos::Unlisted& unlisted);
