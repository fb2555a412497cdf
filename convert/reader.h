// The database reader: the header stage, then the body stage, over fp, ot
// and DTA.size as the driver has set them up.
#pragma once

// What went wrong in reading a stage's bytes: nothing, the file's end
// before its size, or a read that failed.
struct ReadFault {
    enum Kind { NONE, ENDED_EARLY, FAILED } kind = NONE;
    int error = 0;   // FAILED's errno-style code
};

// Reads the header: shows its values on standard output and writes the
// title and credits to the listing.  Nothing when the file does not begin
// with "NG", nor past a fault in reading it.
ReadFault NGHeader();

// Decodes the rest of the file into listing lines, showing the bytes still
// to read after each line, and wipes that progress line at the end.  Stops
// early, with DTA.size above zero, when the file ends before its size or
// cannot be read (the fault it gives), or when the listing cannot be
// written (ot.error()).
ReadFault NGBody();

// The value that starts a line end and a space run.
constexpr unsigned LINE_END = 26;
constexpr unsigned SPACE_RUN = 9;

// The ways the body stage can scan its bytes: one at a time through the
// table, on any host; on x86-64, 64 at a time with SSE2.  By default it
// takes the widest that this build has.
enum class Scanner { BYTE, SSE2 };
// The bytes s takes a block at a time; 0 when s takes none or is not
// available.
unsigned scanner_block(Scanner s);
// Makes every later body scan with s; false, changing nothing, when s is
// not available.
bool use_scanner(Scanner s);
