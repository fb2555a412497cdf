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

}  // namespace

bool win32::argument_exact(const wchar_t* command_line, int index, const char* arg) {
    // A command line the code page carries whole gave every argument as it
    // was typed, however the runtime split it.
    std::string whole;
    if (narrow(command_line, &whole)) return true;
    std::vector<std::wstring> args = split_command_line(command_line);
    std::string text;
    return index >= 0 && static_cast<std::size_t>(index) < args.size() &&
           narrow(args[static_cast<std::size_t>(index)].c_str(), &text) && text == arg;
}

bool host_argument_ok(int index, const char* arg) { return win32::argument_exact(GetCommandLineW(), index, arg); }

}  // namespace dos
