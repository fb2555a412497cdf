#include "../host.h"
#include "win32.h"

#include <cstring>

namespace dos {

namespace {

bool blank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The arguments of a command line, split as the C runtime splits them: the
// program's name up to a blank outside quotes, quotes dropped; then each
// argument, where 2n backslashes before a quote give n and the quote
// opens or closes a quoted part, 2n+1 give n and a quote, and two quotes
// inside a quoted part give one.
std::vector<std::wstring> split_command_line(const wchar_t* p) {
    std::vector<std::wstring> args(1);
    for (bool quoted = false; *p && (quoted || !blank(*p)); ++p)
        if (*p == L'"')
            quoted = !quoted;
        else
            args[0] += *p;
    for (;;) {
        while (blank(*p)) ++p;
        if (!*p) return args;
        std::wstring a;
        bool quoted = false;
        for (;;) {
            std::size_t slashes = 0;
            while (*p == L'\\') ++slashes, ++p;
            if (*p == L'"') {
                a.append(slashes / 2, L'\\');
                if (slashes % 2)
                    a += L'"';
                else if (quoted && p[1] == L'"')
                    a += L'"', ++p;
                else
                    quoted = !quoted;
                ++p;
                continue;
            }
            a.append(slashes, L'\\');
            if (!*p || (!quoted && blank(*p))) break;
            a += *p++;
        }
        args.push_back(std::move(a));
    }
}

bool separator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool wild(const std::wstring& s) { return s.find_first_of(L"*?") != std::wstring::npos; }

// UTF-8 with U+FFFD for what it cannot carry: for showing only.
std::string shown(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string t(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
    if (n <= 0 || WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &t[0], n, nullptr, nullptr) != n) return "?";
    t.resize(static_cast<std::size_t>(n - 1));
    return t;
}

// Whether the step of `w` before its colon at `colon` names a device: the
// system reads a device's name up to the first dot or colon, so nul: and
// CON.NG: are devices, where TOOLS.NG:x is a stream of TOOLS.NG.
bool device_before(const std::wstring& w, std::size_t colon) {
    std::size_t from = w.find_last_of(L"\\/", colon);
    from = from != std::wstring::npos ? from + 1 : colon > 1 && w[1] == L':' ? 2 : 0;
    std::string step;
    return win32::narrow(w.substr(from, colon - from).c_str(), &step) && win32::is_device_name(step);
}

// What the system would open for the path `typed`, as a DOS path: the
// forms of a drive path that the system takes and the DOS view does not,
// made plain.
win32::Argument take(const std::wstring& typed) {
    win32::Argument a;
    if (!win32::narrow(typed.c_str(), &a.text)) {
        a.text = shown(typed);
        a.refused = "holds half of a UTF-16 surrogate pair, which UTF-8 cannot carry";
        return a;
    }
    std::wstring w = typed;
    // \\?\D:\ and \\.\D:\ lead where D:\ does; \\?\ takes each name as
    // it stands, trailing dots and all.
    bool literal = false;
    if (w.size() >= 6 && separator(w[0]) && separator(w[1]) && (w[2] == L'?' || w[2] == L'.') && separator(w[3]) &&
        letter(w[4]) && w[5] == L':') {
        literal = w.compare(0, 4, L"\\\\?\\") == 0;
        w.erase(0, 4);
    }
    if (w.size() >= 2 && separator(w[0]) && separator(w[1])) {
        a.refused = "is a network or device path; patterns are searched on drives only";
        return a;
    }
    for (std::size_t i = 0; i < w.size(); ++i)
        if (w[i] == L':' && !(i == 1 && letter(w[0]))) {
            // Through \\?\ every name is a file's.
            a.refused = !literal && device_before(w, i)
                            ? "names a device, which is not converted"
                            : "names a stream of a file (name:stream), which is not converted";
            return a;
        }
    std::size_t last = w.size();
    while (last > 0 && !separator(w[last - 1]) && !(last == 2 && w[1] == L':')) --last;
    std::wstring name = w.substr(last);
    bool exact = !name.empty() && !wild(name);
    // The system drops a name's trailing dots and blanks: TOOLS.NG. is
    // TOOLS.NG.  A name of dots alone is left to mean what it means.
    if (exact && !literal && name.find_first_not_of(L'.') != std::wstring::npos) {
        std::size_t end = name.find_last_not_of(L". ");
        if (end != std::wstring::npos) name.erase(end + 1);
    }
    // A short name (LONG~WPP.NG) is its file's: the search knows it by
    // its long name.
    if (exact && name.find(L'~') != std::wstring::npos) {
        std::wstring path = w.substr(0, last) + name;
        std::wstring full = win32::system_text(
            [&path](wchar_t* buf, DWORD n) { return GetLongPathNameW(path.c_str(), buf, n); });
        std::size_t cut = full.find_last_of(L"\\/");
        if (!full.empty() && cut != std::wstring::npos && cut + 1 < full.size()) name = full.substr(cut + 1);
    }
    std::string text;
    if (win32::narrow((w.substr(0, last) + name).c_str(), &text)) a.text = std::move(text);
    // The system takes longer paths, but the DOS view's paths end there.
    static_assert(MAX_PATHLEN == 4096, "the message gives the limit");
    if (a.text.size() >= MAX_PATHLEN) {
        win32::narrow(typed.c_str(), &a.text);
        a.refused = "is longer than 4,095 bytes, the most a pattern may be";
    }
    return a;
}

}  // namespace

std::vector<win32::Argument> win32::arguments(const wchar_t* command_line) {
    std::vector<std::wstring> typed = split_command_line(command_line);
    std::vector<Argument> args;
    args.push_back(Argument{shown(typed[0])});
    for (std::size_t i = 1; i < typed.size(); ++i) args.push_back(take(typed[i]));
    return args;
}

// The start-up code's arguments are in the system's code page, which may
// lack characters and whose double-byte characters hold bytes of '\' and
// of letters: the command line as typed is taken instead.
char* host_argument(char**, int index, const char** refused) {
    static std::vector<win32::Argument> args = win32::arguments(GetCommandLineW());
    if (index < 1 || static_cast<std::size_t>(index) >= args.size()) return nullptr;
    *refused = args[static_cast<std::size_t>(index)].refused;
    return &args[static_cast<std::size_t>(index)].text[0];
}

}  // namespace dos
