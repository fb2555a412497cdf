#include "stream.h"

#include "host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace dos {

OutFile std_output;
OutFile std_error;

// ---- InFile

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
    pos_ = len_ = 0;
}

bool InFile::fill() {
    pos_ = len_ = 0;
    if (handle_ == -1 || err_) return false;
    long n = host::read(handle_, buf_, sizeof buf_, &err_);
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
    handle_ = -1;
    err_ = 0;
    len_ = 0;
    text_ = true;
    terminal_ = false;
    tied_ = nullptr;
    return host::create_output(path, input, &handle_, &err_);
}

void OutFile::attach(std::intptr_t handle, bool text, bool terminal) {
    handle_ = handle;
    text_ = text;
    terminal_ = terminal;
    tied_ = nullptr;
    err_ = 0;
    len_ = 0;
}

bool OutFile::flush() {
    if (len_ && !err_ && handle_ != -1) {
        host::write(handle_, buf_, len_, &err_);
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
    if (handle_ != -1) {
        int e = host::close(handle_);
        if (e && !err_) err_ = e;
    }
    handle_ = -1;
    return !err_;
}

// Puts bytes into the buffer as they are.
void OutFile::emit(const char* s, std::size_t n) {
    if (tied_) tied_->flush();
    if (err_) return;
    if (len_ + n > sizeof buf_ || (len_ == 0 && n >= sizeof buf_ / 2)) {
        flush();
        if (n >= sizeof buf_ / 2) {   // large enough to go out as it is
            host::write(handle_, s, n, &err_);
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
            emit(s, k);
            emit("\r\n", 2);
            s += k + 1;
            n -= k + 1;
        }
    }
    emit(s, n);
}

void OutFile::write(const char* s, std::size_t n) {
    put(s, n);
    if (terminal_) flush();
}

void OutFile::puts(const char* s) { write(s, std::strlen(s)); }

void OutFile::put_shown(const char* s) {
    if (!terminal_) return put(s, std::strlen(s));
    for (;;) {
        const char* c = s;
        while (*c && static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7F) ++c;
        put(s, static_cast<std::size_t>(c - s));
        if (!*c) return;
        put("?", 1);
        s = c + 1;
    }
}

namespace {

// Whether the format holds only plain text, %s, %d and %%: those are
// written straight from the arguments, the rest goes through vsnprintf.
bool simple_format(const char* f) {
    for (; *f; ++f)
        if (*f == '%' && f[1] != 's' && f[1] != 'd' && f[1] != '%')
            return false;
        else if (*f == '%')
            ++f;
    return true;
}

}  // namespace

void OutFile::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (simple_format(format)) {
        const char* f = format;
        while (*f) {
            const char* pct = std::strchr(f, '%');
            std::size_t n = pct ? static_cast<std::size_t>(pct - f) : std::strlen(f);
            put(f, n);
            if (!pct) break;
            if (pct[1] == 's') {
                put_shown(va_arg(args, const char*));
            } else if (pct[1] == 'd') {
                int v = va_arg(args, int);
                unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
                char digits[12];
                char* d = digits + sizeof digits;
                do {
                    *--d = static_cast<char>('0' + u % 10);
                    u /= 10;
                } while (u);
                if (v < 0) *--d = '-';
                put(d, static_cast<std::size_t>(digits + sizeof digits - d));
            } else {
                put("%", 1);
            }
            f = pct + 2;
        }
        va_end(args);
        if (terminal_) flush();
        return;
    }

    char text[1024];
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof text) {
        write(text, static_cast<std::size_t>(n));
    } else if (n >= 0) {   // a long path: formatted again, whole
        std::string whole(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(&whole[0], whole.size(), format, again);
        write(whole.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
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
