#include "../imitation/scratch.h"
#include "../imitation/search.h"
#include "../imitation/upper.h"
#include "win32.h"

#include <algorithm>

namespace dos {

namespace {

// What the search asks of this host: the names in a directory, read and
// matched by the rules of the other hosts (imitation/search.h), since the
// system's own matching differs from DOS in places.
class Win32Search final : public SearchHost {
public:
    unsigned list(const std::string& dir, const char* only, std::vector<Listed>* names, std::string* key,
                  std::string* where, int* err) override {
        win32::Resolved r;
        if (!win32::resolve(dir.c_str(), false, &r)) return PATH_NOT_FOUND;
        *key = win32::dir_key(r);
        std::wstring ask = win32::system_path(r);
        if (ask.back() != L'\\') ask += L'\\';
        // A name without wildcards is asked for directly.
        ask += only ? win32::widen(only) : std::wstring(L"*");
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileExW(ask.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD e = GetLastError();
            if (e == ERROR_ACCESS_DENIED) {
                *err = win32::error_code(e);
                *where = *key;
                return CANNOT_LIST;
            }
            return e == ERROR_PATH_NOT_FOUND ? PATH_NOT_FOUND : 0;
        }
        do {
            std::string name;
            if (!win32::narrow(data.cFileName, &name) || is_scratch(name)) continue;
            std::int64_t size = static_cast<std::int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
            unsigned attrib = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? A_SUBDIR : A_NORMAL;
            names->push_back({std::move(name), size, attrib, true});
        } while (FindNextFileW(h, &data));
        FindClose(h);
        return 0;
    }

    void look(const std::string&, Listed*) override {}   // the listing tells all

    // The system opens a name in any case of each of its letters, by its
    // own table of upper cases (one UTF-16 unit to one), the same that
    // file systems keep: a typed name finds what it would open.
    std::string fold(std::string name) override {
        if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return name;
        using Upcase = WCHAR(WINAPI*)(WCHAR);
        static auto upcase = reinterpret_cast<Upcase>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
        if (!upcase) return name;
        std::wstring w = win32::widen(name);
        for (wchar_t& c : w) c = upcase(c);
        std::string folded;
        return win32::narrow(w.c_str(), &folded) ? folded : name;
    }
};

}  // namespace

unsigned _dos_findfirst(const char* pattern, unsigned /*attrib: every entry matches*/, find_t* record,
                        Unlisted* unlisted) {
    static Win32Search host;
    return search(pattern, record, host, unlisted);
}

}  // namespace dos
