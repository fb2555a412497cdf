// The conversion state: module-level, shared by the driver (main.cpp) and
// the database reader (header.cpp, body.cpp), alive for the whole run.
#pragma once

#include "../pathlib/pathlib.h"
#include "../platform/dos.h"
#include "../platform/stream.h"

#include <cstddef>

// Room for a directory, a file name and a new extension, and for the
// header's title and five credit lines, each with its NUL (376 bytes):
// each use checks its own (driver.cpp, header.cpp).
constexpr std::size_t OUTPUT_PATH = VERPAT_SIZE + dos::MAX_NAME + 4;
constexpr std::size_t OUTPUT_SIZE = OUTPUT_PATH > 376 ? OUTPUT_PATH : 376;

// In turn: the input path, the listing path, header fields.
extern char Output[OUTPUT_SIZE];
// The current pattern's directory and the current directory, each
// absolute and ending in a backslash.
extern char Path[VERPAT_SIZE];
extern char OPath[VERPAT_SIZE];
// The database being read, and its listing.
extern dos::InFile fp;
extern dos::OutFile ot;
// The current match; DTA.size counts the bytes not yet read.
extern dos::find_t DTA;
// Raw body byte to the value it stands for.
extern const unsigned char Table[256];
