#include "win32.h"

namespace dos {

bool win32::is_device_name(const std::string& name) {
    // The system reads a name up to its first dot or colon, less the blanks
    // before them: "con", "CON.TXT", "Con .old.txt" and "nul:" are all devices.
    std::wstring w = widen(name);
    std::size_t end = w.find_first_of(L".:");
    if (end == std::wstring::npos) end = w.size();
    while (end > 0 && w[end - 1] == L' ') --end;
    if (end != 3 && end != 4) return false;
    wchar_t base[5] = {};
    for (std::size_t i = 0; i < end; ++i) base[i] = w[i] >= L'a' && w[i] <= L'z' ? w[i] - L'a' + L'A' : w[i];
    if (end == 3)
        return !wcscmp(base, L"CON") || !wcscmp(base, L"PRN") || !wcscmp(base, L"AUX") || !wcscmp(base, L"NUL");
    // COM1 to COM9 and LPT1 to LPT9; the system takes the superscript
    // digits one to three for digits as well.
    wchar_t n = base[3];
    base[3] = 0;
    bool port = !wcscmp(base, L"COM") || !wcscmp(base, L"LPT");
    return port && ((n >= L'1' && n <= L'9') || n == L'\u00B9' || n == L'\u00B2' || n == L'\u00B3');
}

}  // namespace dos
