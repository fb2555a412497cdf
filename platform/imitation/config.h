// Sizes and types of the hosts that imitate DOS (platform/posix,
// platform/win32): deep trees, long names, memory to spare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dos {

// Longest DOS path the layer takes or reports, NUL included.  DOS allowed
// far less; a host directory tree is deeper than that.
constexpr std::size_t MAX_PATHLEN = 4096;
// Longest file name in a directory entry, NUL included: 255 characters of
// Windows in UTF-8, at up to three bytes each.
constexpr std::size_t MAX_NAME = 768;

// The buffers of a file being read and of one being written.
constexpr std::size_t READ_BUFFER = 1 << 17;
constexpr std::size_t WRITE_BUFFER = 1 << 17;
// How much of a file of the database's size and time is compared with the
// database before a listing may replace it.
constexpr std::size_t HEAD_CHECK = 4096;
// Whether a listing's name is checked against what the console streams
// wrote, for a console file that another view shows under that name.
constexpr bool CONSOLE_BY_CONTENT = true;
// Whether a listing may be written behind from a buffer its host lends
// (Listing::lend), where the host writes it behind at all.
constexpr bool LENDS_BUFFERS = true;
// Whether a search can find a directory on its way that is there but may
// not be listed (the host's permissions), and give CANNOT_LIST (dos.h).
constexpr bool SEARCH_CANNOT_LIST = true;

// A search takes all its matches at once (imitation/search.h); the record
// shares them.
struct search_state;
using find_state = std::shared_ptr<search_state>;

// Identity of an open file on its host (device and inode, or volume and
// file index), to tell whether two paths name the same file.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool known = false;
    // Where a host does not tell a file's volume (Windows, where asking
    // costs Wine a trip to its mount manager for each file, and cannot for
    // a standard handle that is a descriptor of its host), volume_known is
    // false and the file's time of making, `born`, must agree as well.
    bool volume_known = true;
    std::int64_t born = 0;
    bool operator==(const FileId& o) const {
        if (index != o.index) return false;
        return volume_known && o.volume_known ? volume == o.volume : born == o.born;
    }
    // Whether this and `o` agreeing proves them one file: without the
    // volume, a file on another volume may have the same index and time.
    bool decides(const FileId& o) const { return volume_known && o.volume_known; }
};

}  // namespace dos
