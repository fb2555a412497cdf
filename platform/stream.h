// Buffered byte streams over DOS paths: a database opened for reading, a
// listing created in text mode, and the console.  A read gives its failure
// with what it read; a write's is kept in the stream (error()) so that
// callers check once, after the fact.
#pragma once

#include "config.h"
#include "listing.h"
#include "through.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dos {

// FileId, the identity of an open file that tells whether two paths name
// the same file, is the host's (config.h), as are the buffers' sizes.

// What the host tells of a file: its identity, its size in bytes, its
// time of last change, in the host's own units, and its kind.
struct FileInfo {
    FileId id;
    std::int64_t size = 0;
    std::int64_t stamp = 0;
    bool regular = false;   // a regular file, where the host tells
};

class InFile {
public:
    enum Open { OPENED, NOT_REGULAR, FAILED };

    // Opens the regular file at the DOS path `path` for reading, bytes as
    // stored.  A directory, FIFO or device gives NOT_REGULAR without
    // blocking; any other failure FAILED, with error() set.
    Open open(const char* path);
    // Reads through `file` instead, a file of `size` bytes of no known
    // identity: bytes in memory, in the tests.
    void open(Through file, std::int64_t size);
    // Reads through `file` from now on, which stands in front of what is
    // open (through()), and closes it at the end: faults, in the tests.
    void read_through(Through file) {
        calls_ = file.calls;
        handle_ = file.handle;
    }
    Through through() const { return {calls_, handle_}; }
    void close();

    // Reads up to `n` bytes into `dst`; gives how many it read, fewer only
    // at the end of the file or where a read failed.  *err gets 0, or the
    // failure's errno-style code; a stream that failed fails again.
    std::size_t read(void* dst, std::size_t n, int* err);
    // The next byte, or -1 at the end of the file or on a read error.
    int getc() { return pos_ < len_ ? buf_[pos_++] : refill(); }
    // The bytes buffered and not yet taken, refilling when there are none;
    // 0 bytes at the end of the file or where a read failed, *err as read()
    // gives it.
    const unsigned char* window(std::size_t* avail, int* err);
    void skip(std::size_t n) { pos_ += n; }

    int error() const { return err_; }   // errno-style code, 0 if none
    const FileId& id() const { return info_.id; }
    // The opened file's size in bytes, as the open file itself tells.
    std::int64_t size() const { return info_.size; }
    const FileInfo& info() const { return info_; }
    // What the open file tells of itself now; false where it cannot tell
    // (bytes in memory, say).
    bool now(FileInfo* info) const;

private:
    int refill();
    int fill();

    // What reads go through; no calls while nothing is open.
    const FileCalls* calls_ = nullptr;
    std::intptr_t handle_ = -1;
    int err_ = 0;
    FileInfo info_;
    std::size_t pos_ = 0, len_ = 0;
    unsigned char buf_[READ_BUFFER];
};

class OutFile {
public:
    // What create() made of the listing's name (listing.h); FAILED sets
    // error().
    using Create = Created;
    using enum Created;

    // Starts the listing at the DOS path `path`, in text mode.  It is
    // written into a new file of its own beside `path` (host::Listing),
    // which takes the name only when close() keeps it: until then a file
    // of that name stays exactly as it was.  A listing started before and
    // not closed is discarded.  `input`, if given, is the database being
    // converted, which the name must not lead to.
    Create create(const char* path, InFile* input);
    // Writes what is buffered and closes.  A listing from create() then
    // takes its name, with `keep` and if nothing written was lost, or is
    // removed.  True if all was written (and the listing kept).  Where
    // given, *unnamed tells a listing all written whose name could not be
    // taken (error() says why).
    bool close(bool keep = true, bool* unnamed = nullptr);

    // Writes the text `text`; in text mode each line feed goes out as CR LF.
    void write(const char* text);
    // Writes `n` bytes as they are, whose line ends are already the
    // stream's; half a buffer or more goes out without being copied.
    void write_bytes(const char* s, std::size_t n) {
        if (!terminal_) return store(s, n);
        store_or_send(s, n);
        flush();
    }
    // Room for `n` bytes or more (room() tells how many) that hold no line
    // feed but as the stream's own line ends, to be filled and then passed
    // on by commit(used); n at most the buffer's size.  A listing's long
    // text is built there, in the buffer that goes behind as it is.  Made
    // also for text that is soon overwritten, such as a progress count: a
    // terminal is sent it at most once every FLUSH_MS, the rest of the time
    // it is kept, and goes out before any other text.
    char* reserve(std::size_t n) {
        if (tied_) tied_->flush();
        if (n > sizeof buf_ - len_) make_room();
        return buffer() + len_;
    }
    std::size_t room() const { return sizeof buf_ - len_; }
    // Whether that room lies in a buffer the listing lent, which the
    // thread that writes behind, on another processor, read last.
    bool lent() const { return LENDS_BUFFERS && lent_; }
    void commit(std::size_t used) {
        len_ += used;
        if (terminal_) flush_if_due();
    }
    // Writes through a fixed printf format (format.h).  On a terminal,
    // control bytes in a %s text are shown as '?', so that a name or header
    // cannot drive the terminal, and the text goes out as the system spells
    // names (host::write_text).
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // As print(), its %s texts a database's own, in the database's DOS code
    // page: a terminal is given their bytes as they are, to show them
    // through its own code page.
    void print_stored(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes out what is buffered, and waits for what went behind: true
    // if nothing written was lost.
    bool flush();

    int error() const { return err_; }

    // The console streams; `text` stores line feeds as the host's line end.
    // A terminal is sent each text at once but for commit()'s.
    void attach(std::intptr_t handle, bool text, bool terminal);
    // Writes through `file` instead, which is never closed: bytes in
    // memory, in the tests.
    void attach(Through file, bool text);
    // `other` is flushed before anything is put in this stream, so that
    // what both show comes in the order it was written.
    void tie(OutFile* other) { tied_ = other; }

    static constexpr unsigned FLUSH_MS = 50;

private:
    // Puts bytes into the buffer as they are: copied while they fit and are
    // short, else through store_or_send().  The stream tied to this one is
    // flushed by the caller, once for all the pieces of a text.
    void store(const char* s, std::size_t n) {
        if (n < sizeof buf_ / 2 && n <= sizeof buf_ - len_) {
            std::memcpy(buffer() + len_, s, n);
            len_ += n;
        } else {
            store_or_send(s, n);
        }
    }
    bool holds_input(const char* path, const FileInfo& old, const FileInfo& as, InFile& input);
    bool is_input(const char* path, const FileInfo& old, InFile& input);
    bool shows_console(const char* path, const FileInfo& old, OutFile& out);
    // What is buffered lies in the buffer the listing lent (Listing::lend)
    // while there is one, else in the stream's own.
    char* buffer() { return LENDS_BUFFERS && lent_ ? lent_ : buf_; }
    void store_or_send(const char* s, std::size_t n);
    void store_text(const char* s, std::size_t n);
    void store_shown(const char* s, std::size_t n);
    void print_args(const char* format, va_list args);
    void flush_if_due();
    // What follows a send: what was sent must be out when it returns, or
    // the stream writes again before it closes, and the host may write it
    // behind (host::write_behind).
    enum Then { OUT_NOW, WRITES_ON };
    void send_buffer(Then then);
    // Sends what is buffered, to make room for more.
    void make_room() { send_buffer(WRITES_ON); }
    void send(const char* s, std::size_t n, Then then);

    // A stream that is not open holds zeros but for its listing's empty
    // state, and no buffer is initialised, so that a static one, mostly
    // buffer, takes no room in the program's file.
    std::intptr_t handle_ = 0;
    bool open_ = false;   // a console stream's handle, to close
    host::Listing listing_;   // a listing's new file, while it is written
    const FileCalls* calls_ = nullptr;   // what a console or test file's writes go through
    OutFile* tied_ = nullptr;
    bool text_ = false;
    bool terminal_ = false;
    bool stored_ = false;   // the buffer holds a database's text, for a terminal
    // A console stream: its failure is kept for the end of the run, and its
    // next write tried all the same (a disk that filled may have room again).
    bool console_ = false;
    bool behind_ = false;   // the last write may still be going out (host::write_behind)
    std::uint64_t flushed_at_ = 0;
    char* lent_ = nullptr;   // the buffer a listing lent, which goes behind as it is
    int err_ = 0;
    std::size_t len_ = 0;
    char buf_[WRITE_BUFFER];
};

// Standard output and standard error, set up by console_open(); flush
// them before the program ends.
extern OutFile std_output;
extern OutFile std_error;
void console_open();

// The host's text for an error code.
const char* error_text(int code);

// The signal that asked the run to end (SIGINT, SIGTERM, SIGHUP; Ctrl-C
// or Ctrl-Break), 0 while none has.  From then on every read of a
// database and every write of a listing fails.
int interrupted();
// Ends the program as the signal `sig` would have.
[[noreturn]] void end_interrupted(int sig);

}  // namespace dos
