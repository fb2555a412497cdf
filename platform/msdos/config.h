// Sizes and types of the MS-DOS build, NGLIST.COM: code, data, buffers and
// stack share one 64 KiB segment, and DOS's own limits on paths hold.
#pragma once

#include <cstddef>

namespace dos {

// A path that DOS takes: 128 bytes, NUL included, as its canonical names
// (60h).  A current directory is shorter still (47h: 64 bytes).
constexpr std::size_t MAX_PATHLEN = 128;
// A name in a directory entry: eight characters, a dot, three, a NUL.
constexpr std::size_t MAX_NAME = 13;

// The buffers of a file being read and of one being written.
constexpr std::size_t READ_BUFFER = 8192;
constexpr std::size_t WRITE_BUFFER = 4096;
// How much of a file of the database's size and time is compared with the
// database before a listing may replace it.
constexpr std::size_t HEAD_CHECK = 4096;
// A console file is known by its directory entry (files.cpp), not by
// what the streams wrote to it.
constexpr bool CONSOLE_BY_CONTENT = false;
// Each write is made as it is asked for: no buffer is lent.
constexpr bool LENDS_BUFFERS = false;
// Every directory DOS finds it can list: no search gives CANNOT_LIST.
constexpr bool SEARCH_CANNOT_LIST = false;

// What 4Eh and 4Fh leave in the first 21 bytes of the disk transfer area
// for the next 4Fh to go on from.
struct find_state {
    unsigned char dta[21];
};

// The canonical name DOS gives a file (60h): drive, directory and name
// resolved, so that two paths of one file give the same name.
struct FileId {
    char name[MAX_PATHLEN] = {};
    bool known = false;
    bool operator==(const FileId& o) const { return __builtin_strcmp(name, o.name) == 0; }
    bool decides(const FileId&) const { return true; }   // the one full name
};

}  // namespace dos
