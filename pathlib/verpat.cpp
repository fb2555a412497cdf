#include "pathlib.h"

#include <cstring>

namespace {

// Appends `s` to `out`, cut so that the final backslash still fits.  Only
// a pattern too long for the platform to search is ever cut.
void append(char* out, const char* s) {
    std::size_t have = std::strlen(out);
    std::size_t n = std::strlen(s);
    if (n > VERPAT_SIZE - 2 - have) n = VERPAT_SIZE - 2 - have;
    std::memcpy(out + have, s, n);
    out[have + n] = '\0';
}

unsigned drive_number(char letter) { return static_cast<unsigned>(static_cast<unsigned char>(letter)) - 64; }

}  // namespace

char* verpat(char* pattern, char* out) {
    char cwd[dos::MAX_PATHLEN];
    char drive[dos::MAX_DRIVE], dir[dos::MAX_DIR], fname[dos::MAX_FNAME], ext[dos::MAX_EXT];
    char back[dos::MAX_PATHLEN];
    unsigned count;

    dos::strupr(pattern);
    out[0] = '\0';
    // Without the current directory nothing can be resolved or put back.
    if (!dos::getcwd(cwd, sizeof cwd)) return out;
    dos::_splitpath(pattern, drive, dir, fname, ext);

    if (drive[0] && drive[0] != cwd[0]) {
        char was = cwd[0];
        dos::_dos_setdrive(drive_number(drive[0]), &count);
        // A drive that exists but whose directory has no DOS name cannot
        // be resolved from there: the default drive's directory would stand
        // for it.  A path from the drive's root needs none.
        bool named = dos::getcwd(cwd, sizeof cwd) != nullptr;
        dos::_dos_setdrive(drive_number(was), &count);
        if (!named && dir[0] != '\\' && dir[0] != '/') return out;
    }

    char head[3] = {drive[0] ? drive[0] : cwd[0], ':', '\0'};
    append(out, head);
    append(out, dir[0] ? dir : cwd + 2);
    dos::strupr(out);
    dos::getcwd(cwd, sizeof cwd);

    std::size_t len = std::strlen(out);
    if (len > 3 && out[len - 1] == '\\') out[len - 1] = '\0';

    if (out[0] != cwd[0]) {
        dos::_dos_setdrive(drive_number(out[0]), &count);
        // The drive's own current directory must be known to be put back.
        if (dos::getcwd(back, sizeof back) && dos::chdir(out) == 0) {
            dos::getcwd(out, VERPAT_SIZE);
            dos::chdir(back);
        }
        dos::_dos_setdrive(drive_number(cwd[0]), &count);
        dos::chdir(cwd);
    } else if (dos::chdir(out) == 0) {
        dos::getcwd(out, VERPAT_SIZE);
        dos::chdir(cwd);
    }

    len = std::strlen(out);
    if (len == 0 || out[len - 1] != '\\') {
        out[len] = '\\';
        out[len + 1] = '\0';
    }
    return out;
}
