#include "stream.h"

#include "format.h"
#include "host.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace dos {

OutFile std_output;
OutFile std_error;

// ---- InFile

void InFile::open(Memory* m) {
    close();
    err_ = 0;
    id_ = FileId{};
    size_ = static_cast<std::int64_t>(m->size);
    memory_ = m;
}

InFile::Open InFile::open(const char* path) {
    close();
    err_ = 0;
    id_ = FileId{};
    size_ = 0;
    return host::open_input(path, &handle_, &id_, &size_, &err_);
}

void InFile::close() {
    if (handle_ != -1) host::close(handle_);
    handle_ = -1;
    memory_ = nullptr;
    pos_ = len_ = 0;
}

bool InFile::fill() {
    pos_ = len_ = 0;
    if ((handle_ == -1 && !memory_) || err_) return false;
    long n;
    if (memory_) {
        std::size_t k = std::min(memory_->size - memory_->at, memory_->most);
        n = static_cast<long>(std::min(k, sizeof buf_));
        if (n) std::memcpy(buf_, memory_->data + memory_->at, static_cast<std::size_t>(n));
        memory_->at += static_cast<std::size_t>(n);
    } else {
        n = host::read(handle_, buf_, sizeof buf_, &err_);
    }
    if (n <= 0) return false;
    len_ = static_cast<std::size_t>(n);
    return true;
}

int InFile::refill() { return fill() ? buf_[pos_++] : -1; }

const unsigned char* InFile::window(std::size_t* avail) {
    if (pos_ == len_) fill();
    *avail = len_ - pos_;
    return buf_ + pos_;
}

std::size_t InFile::read(void* dst, std::size_t n) {
    auto* d = static_cast<unsigned char*>(dst);
    std::size_t got = 0;
    while (got < n) {
        std::size_t avail;
        const unsigned char* s = window(&avail);
        if (avail == 0) break;
        std::size_t k = std::min(avail, n - got);
        std::memcpy(d + got, s, k);
        skip(k);
        got += k;
    }
    return got;
}

// ---- OutFile

OutFile::Create OutFile::create(const char* path, const FileId& input) {
    memory_ = nullptr;
    err_ = 0;
    len_ = 0;
    text_ = true;
    terminal_ = false;
    tied_ = nullptr;
    Create made = host::create_output(path, input, &handle_, &err_);
    open_ = made == CREATED;
    return made;
}

void OutFile::attach(Memory* m, bool text) {
    attach(0, text, false);
    open_ = false;   // no handle to write or close
    memory_ = m;
}

void OutFile::attach(std::intptr_t handle, bool text, bool terminal) {
    handle_ = handle;
    memory_ = nullptr;
    open_ = true;
    text_ = text;
    terminal_ = terminal;
    tied_ = nullptr;
    err_ = 0;
    len_ = 0;
}

bool OutFile::flush() {
    if (len_ && !err_ && (open_ || memory_)) {
        send(buf_, len_);
        if (terminal_) flushed_at_ = host::clock_ms();
    }
    len_ = 0;
    return !err_;
}

void OutFile::flush_now_and_then() {
    if (host::clock_ms() - flushed_at_ >= FLUSH_MS) flush();
}

bool OutFile::close() {
    flush();
    if (open_) {
        int e = host::close(handle_);
        if (e && !err_) err_ = e;
    }
    open_ = false;
    memory_ = nullptr;
    return !err_;
}

void OutFile::send(const char* s, std::size_t n) {
    if (!memory_) {
        host::write(handle_, s, n, &err_);
    } else if (memory_->take) {
        err_ = memory_->take(*memory_, s, n);
    } else if (n > memory_->size - memory_->at) {
        err_ = ENOSPC;
    } else {
        std::memcpy(memory_->data + memory_->at, s, n);
        memory_->at += n;
    }
}

// Puts bytes into the buffer as they are, making room for them first.
void OutFile::emit(const char* s, std::size_t n) {
    if (tied_) tied_->flush();
    if (err_) return;
    if (len_ + n > sizeof buf_ || (len_ == 0 && n >= sizeof buf_ / 2)) {
        flush();
        if (err_) return;   // nothing goes out after what was lost
        if (n >= sizeof buf_ / 2) {   // large enough to go out as it is
            send(s, n);
            return;
        }
    }
    std::memcpy(buf_ + len_, s, n);
    len_ += n;
}

void OutFile::put(const char* s, std::size_t n) {
    if (text_) {
        while (const void* lf = std::memchr(s, '\n', n)) {
            std::size_t k = static_cast<const char*>(lf) - s;
            put_plain(s, k);
            put_plain("\r\n", 2);
            s += k + 1;
            n -= k + 1;
        }
    }
    put_plain(s, n);
}

void OutFile::write(const char* s, std::size_t n) {
    if (tied_) tied_->flush();
    put(s, n);
    if (terminal_) flush();
}

void OutFile::puts(const char* s) { write(s, std::strlen(s)); }

void OutFile::put_shown(const char* s, std::size_t n) {
    if (!terminal_) return put(s, n);
    const char* end = s + n;
    for (;;) {
        const char* c = s;
        while (c < end && static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7F) ++c;
        put(s, static_cast<std::size_t>(c - s));
        if (c == end) return;
        put("?", 1);
        s = c + 1;
    }
}

void OutFile::print(const char* format, ...) {
    if (tied_) tied_->flush();
    va_list args;
    va_start(args, format);
    // The format's own text holds a line feed only as a piece of its own.
    format_pieces(format, args, [this](const char* s, std::size_t n, bool argument) {
        if (argument && (text_ || terminal_))
            put_shown(s, n);
        else if (text_ && n == 1 && *s == '\n')
            put_plain("\r\n", 2);
        else
            put_plain(s, n);
    });
    va_end(args);
    if (terminal_) flush();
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
    // Both in one log, or on one terminal: each keeps the other's text
    // before its own.
    bool together = host::same_destination(out, err);
    if (shown || together) std_output.tie(&std_error);
    if (together) std_error.tie(&std_output);
}

const char* error_text(int code) { return host::error_text(code); }

}  // namespace dos
