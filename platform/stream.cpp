#include "stream.h"

#include "fnv.h"
#include "format.h"
#include "host.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace dos {

OutFile std_output;
OutFile std_error;

// ---- InFile

void InFile::open(Through file, std::int64_t size) {
    close();
    err_ = 0;
    info_ = FileInfo{};
    info_.size = size;
    read_through(file);
}

InFile::Open InFile::open(const char* path) {
    close();
    err_ = 0;
    info_ = FileInfo{};
    Open opened = host::open_input(path, &handle_, &info_, &err_);
    if (opened == OPENED) calls_ = &host_files;
    return opened;
}

void InFile::close() {
    if (calls_) calls_->close(handle_);   // read only: its close loses nothing
    handle_ = -1;
    calls_ = nullptr;
    pos_ = len_ = 0;
}

// 0 with the buffer refilled, or empty at the end of the file; else the
// code of the read that failed, now or before.
int InFile::fill() {
    pos_ = len_ = 0;
    if (err_) return err_;
    if (!calls_) return 0;
    long n = calls_->read(handle_, buf_, sizeof buf_, &err_);
    if (n < 0) return err_;
    len_ = static_cast<std::size_t>(n);
    return 0;
}

bool InFile::now(FileInfo* info) const { return calls_ && calls_->identify(handle_, info); }

int InFile::refill() { return fill() == 0 && len_ ? buf_[pos_++] : -1; }

const unsigned char* InFile::window(std::size_t* avail, int* err) {
    *err = pos_ == len_ ? fill() : 0;
    *avail = len_ - pos_;
    return buf_ + pos_;
}

std::size_t InFile::read(void* dst, std::size_t n, int* err) {
    auto* d = static_cast<unsigned char*>(dst);
    std::size_t got = 0;
    *err = 0;
    while (got < n) {
        std::size_t avail;
        const unsigned char* s = window(&avail, err);
        if (avail == 0) break;
        std::size_t k = std::min(avail, n - got);
        std::memcpy(d + got, s, k);
        skip(k);
        got += k;
    }
    return got;
}

// ---- OutFile

namespace {

// The identities of standard output and standard error, which no listing
// may take (console_open).
FileInfo console_files[2];

bool same_file(const FileId& a, const FileId& b) { return a.known && b.known && a == b; }

// What a console stream has handed to the host: enough to know its file
// again where identity cannot tell (another view of the same file), by
// its size and first bytes.
struct Written {
    bool regular = false;             // nothing else is known again
    std::int64_t start = 0;           // the file's size when the run began
    std::uint64_t sent = 0;           // bytes handed over since
    std::uint64_t head = FNV_START;   // FNV-1a of the first HEAD_CHECK of them
};
// Standard output's and standard error's; one for both where they are one file.
Written written[2];
bool one_file = false;

Written* written_by(const OutFile* f) {
    return f == &std_output ? &written[0] : f == &std_error ? &written[one_file ? 0 : 1] : nullptr;
}

void note_sent(Written& w, const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n && w.sent + i < HEAD_CHECK; ++i)
        w.head = fnv_step(w.head, static_cast<unsigned char>(s[i]));
    w.sent += n;
}

}  // namespace

// Whether the regular file `path`, whose examine_name() gave `old`, is
// console stream `out`'s own file seen through another view: a file of the
// size of what the stream has written, holding its first bytes.  Where its
// size could be that, what the stream holds is written out first, so that
// the file shows all of it.  The candidate's bytes are read into this
// stream's buffer, which holds nothing yet.
bool OutFile::shows_console(const char* path, const FileInfo& old, OutFile& out) {
    if (!CONSOLE_BY_CONTENT) return false;
    const Written& w = *written_by(&out);
    // A view may show a size it was told a while ago: any size up to the
    // stream's, with what it holds yet to write, could be the stream's file.
    if (!w.regular || old.size < w.start ||
        old.size > w.start + static_cast<std::int64_t>(w.sent + out.len_))
        return false;
    out.flush();
    if (w.sent == 0) return false;   // nothing written yet, nothing to know it by
    host::handle h;
    FileInfo info;
    int err = 0;
    if (host::open_input(path, &h, &info, &err) != InFile::OPENED) return false;
    // Its size as the file system has it now (identify), which the open may
    // not have asked for.
    host::identify(h, &info);
    bool same = info.size == w.start + static_cast<std::int64_t>(w.sent);
    // Its bytes from where the run's began: those before are not the run's.
    std::uint64_t at = 0, hash = FNV_START;
    const std::uint64_t from = static_cast<std::uint64_t>(w.start), to = from + std::min<std::uint64_t>(w.sent, HEAD_CHECK);
    while (same && at < to) {
        long n = host::read(h, buf_, static_cast<std::size_t>(std::min<std::uint64_t>(to - at, sizeof buf_)), &err);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i, ++at)
            if (at >= from) hash = fnv_step(hash, static_cast<unsigned char>(buf_[i]));
    }
    host::close(h);   // read only: its close loses nothing
    return same && at == to && hash == w.head;
}

// Whether the regular file `path`, of `old`'s size and time, holds what
// `input` begins with, the database being of the size and time `as`.
// Where the host cannot tell two names of one file apart (another view of
// the same folder, another drive letter for it), its content can.  The
// candidate's bytes are read into this stream's buffer, which holds
// nothing yet.
bool OutFile::holds_input(const char* path, const FileInfo& old, const FileInfo& as, InFile& input) {
    static_assert(HEAD_CHECK <= sizeof buf_, "the head read fits the buffer");
    if (old.size != as.size || old.stamp != as.stamp) return false;
    std::size_t avail;
    int err = 0;
    const unsigned char* head = input.window(&avail, &err);
    if (err) return false;   // its reading fails, and says so
    std::size_t want = old.size < static_cast<std::int64_t>(HEAD_CHECK) ? static_cast<std::size_t>(old.size) : HEAD_CHECK;
    if (avail < want) want = avail;
    host::handle h;
    FileInfo info;
    if (host::open_input(path, &h, &info, &err) != InFile::OPENED) return false;
    std::size_t got = 0;
    while (got < want) {
        long n = host::read(h, buf_ + got, want - got, &err);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    host::close(h);   // read only: its close loses nothing
    return got == want && std::memcmp(buf_, head, want) == 0;
}

// Whether the regular file `path`, as `old` tells of it, is the database
// `input`.  Where the host tells no volume (Windows), a file's index and
// time of making can be matched by a file on another volume (two fresh
// file systems number their first files alike): those agreeing, the
// file's size and first bytes confirm it, against the database as it is
// now, should it have grown since it was opened.
bool OutFile::is_input(const char* path, const FileInfo& old, InFile& input) {
    if (!same_file(old.id, input.id())) return holds_input(path, old, input.info(), input);
    if (old.id.decides(input.id())) return true;
    FileInfo now;
    return holds_input(path, old, input.now(&now) ? now : input.info(), input);
}

OutFile::Create OutFile::create(const char* path, InFile* input) {
    listing_.discard();
    lent_ = nullptr;
    calls_ = nullptr;
    err_ = 0;
    len_ = 0;
    text_ = true;
    terminal_ = false;
    behind_ = false;
    tied_ = nullptr;
    open_ = console_ = false;
    host::NameState old;
    if (!host::examine_name(path, &old, &err_)) return FAILED;
    switch (old.kind) {
    case host::NameState::NONE: break;
    case host::NameState::LINK: return IS_LINK;
    case host::NameState::DIRECTORY: return IS_DIRECTORY;
    case host::NameState::OTHER: return NOT_REGULAR;
    case host::NameState::REGULAR:
        if (input && is_input(path, old.info, *input)) return IS_INPUT;
        if (same_file(old.info.id, console_files[0].id) || shows_console(path, old.info, std_output))
            return IS_STDOUT;
        if (same_file(old.info.id, console_files[1].id) || shows_console(path, old.info, std_error))
            return IS_STDERR;
        if (old.read_only) return READ_ONLY;
        break;
    }
    return listing_.create(path, old, &err_);
}

void OutFile::attach(Through file, bool text) {
    attach(file.handle, text, false);
    open_ = false;   // nothing to close
    console_ = false;
    calls_ = file.calls;
}

void OutFile::attach(std::intptr_t handle, bool text, bool terminal) {
    handle_ = handle;
    calls_ = &host_files;
    open_ = true;
    console_ = true;
    text_ = text;
    terminal_ = terminal;
    behind_ = false;
    tied_ = nullptr;
    err_ = 0;
    len_ = 0;
    lent_ = nullptr;
}

void OutFile::send_buffer(Then then) {
    const bool tried = !err_ || console_;
    if (len_ && tried && (calls_ || listing_.is_open())) {
        send(buffer(), len_, then);
        if (terminal_) flushed_at_ = host::clock_ms();
        // Once a listing's writes go behind, its text is built in the buffer
        // they take as it is, the next one after each.
        if constexpr (LENDS_BUFFERS)
            if (then == WRITES_ON && listing_.is_open() && !err_) lent_ = listing_.lend();
    } else if (behind_ && then == OUT_NOW && tried) {
        // Once what went behind is out.
        if (listing_.is_open())
            listing_.write(buffer(), 0, &err_);
        else if (calls_)
            calls_->write(handle_, buffer(), 0, &err_);
        behind_ = false;
    }
    len_ = 0;
}

bool OutFile::flush() {
    send_buffer(OUT_NOW);
    return !err_;
}

void OutFile::flush_if_due() {
    if (host::clock_ms() - flushed_at_ >= FLUSH_MS) flush();
}

bool OutFile::close(bool keep, bool* unnamed) {
    flush();
    lent_ = nullptr;   // the listing takes it back as it ends
    const bool listing = listing_.is_open();
    bool named = true;
    if (listing && keep && !err_) {
        int e = 0;
        const host::Listing::Kept kept = listing_.keep(&e);
        if (kept != host::Listing::KEPT) err_ = e;
        named = kept != host::Listing::NOT_NAMED;
    } else if (listing) {
        listing_.discard();
    } else if (open_) {
        int e = host::close(handle_);
        if (e && !err_) err_ = e;
    }
    if (unnamed) *unnamed = !named;
    bool kept = !err_ && (keep || !listing);
    open_ = false;
    calls_ = nullptr;
    return kept;
}

void OutFile::send(const char* s, std::size_t n, Then then) {
    if (terminal_ && !stored_)
        calls_->write_text(handle_, s, n, &err_);
    else if (listing_.is_open())
        (behind_ = then == WRITES_ON) ? listing_.write_behind(s, n, &err_) : listing_.write(s, n, &err_);
    else if ((behind_ = then == WRITES_ON && !terminal_))
        calls_->write_behind(handle_, s, n, &err_);
    else
        calls_->write(handle_, s, n, &err_);
    if (Written* w = written_by(this); CONSOLE_BY_CONTENT && w && !err_) note_sent(*w, s, n);
}

// Puts bytes into the buffer as they are, making room for them first, or
// sends them as they are when they are half a buffer or more.
void OutFile::store_or_send(const char* s, std::size_t n) {
    if (tied_) tied_->flush();
    if (err_ && !console_) return;
    if (len_ + n > sizeof buf_ || (len_ == 0 && n >= sizeof buf_ / 2)) {
        make_room();
        if (err_ && !console_) return;   // nothing goes into a listing after what was lost
        if (n >= sizeof buf_ / 2) {   // large enough to go out as it is
            send(s, n, WRITES_ON);
            return;
        }
    }
    std::memcpy(buffer() + len_, s, n);
    len_ += n;
}

// Puts text into the buffer, each line feed as CR LF in text mode.
void OutFile::store_text(const char* s, std::size_t n) {
    if (text_) {
        while (const void* lf = std::memchr(s, '\n', n)) {
            std::size_t k = static_cast<const char*>(lf) - s;
            store(s, k);
            store("\r\n", 2);
            s += k + 1;
            n -= k + 1;
        }
    }
    store(s, n);
}

void OutFile::write(const char* text) {
    if (tied_) tied_->flush();
    store_text(text, std::strlen(text));
    if (terminal_) flush();
}

// As store_text(), but a terminal is shown each control byte as '?'.
void OutFile::store_shown(const char* s, std::size_t n) {
    if (!terminal_) return store_text(s, n);
    const char* end = s + n;
    for (;;) {
        const char* c = s;
        while (c < end && static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7F) ++c;
        store_text(s, static_cast<std::size_t>(c - s));
        if (c == end) return;
        store_text("?", 1);
        s = c + 1;
    }
}

void OutFile::print_args(const char* format, va_list args) {
    if (tied_) tied_->flush();
    // The format's own text holds a line feed only as a piece of its own.
    format_pieces(format, args, [this](const char* s, std::size_t n, bool argument) {
        if (argument && (text_ || terminal_))
            store_shown(s, n);
        else if (text_ && n == 1 && *s == '\n')
            store("\r\n", 2);
        else
            store(s, n);
    });
    if (terminal_) flush();
}

void OutFile::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    print_args(format, args);
    va_end(args);
}

void OutFile::print_stored(const char* format, ...) {
    // A terminal's buffer holds text of one kind at a time.
    if (terminal_) flush();
    stored_ = terminal_;
    va_list args;
    va_start(args, format);
    print_args(format, args);
    va_end(args);
    stored_ = false;
}

// ---- console

void console_open() {
    host::console_start();
    host::handle out = host::standard_output(), err = host::standard_error();
    bool crlf = host::console_crlf();
    // On a terminal each text shows at once, the progress count now and
    // then, and the report and the progress come in their order; elsewhere
    // both are buffered.
    bool shown = host::is_terminal(out);
    std_output.attach(out, crlf, shown);
    std_error.attach(err, crlf, host::is_terminal(err));
    if (!host::identify(out, &console_files[0])) console_files[0] = FileInfo{};
    if (!host::identify(err, &console_files[1])) console_files[1] = FileInfo{};
    for (int i = 0; i < 2; ++i) {
        written[i].regular = console_files[i].regular;
        written[i].start = console_files[i].size;
    }
    // Both in one log, or on one terminal: each keeps the other's text
    // before its own.
    bool together = host::same_destination(out, err);
    one_file = together;
    if (shown || together) std_output.tie(&std_error);
    if (together) std_error.tie(&std_output);
}

const char* error_text(int code) { return host::error_text(code); }

int interrupted() { return host::interrupted(); }
void end_interrupted(int sig) { host::end_interrupted(sig); }

}  // namespace dos
