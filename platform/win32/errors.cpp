#include "../host.h"
#include "win32.h"

#include <cerrno>
#include <cstring>

namespace dos {

int win32::error_code(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    // A name the system will not take, such as one holding <>|?*" that a
    // host file system under Wine allows.
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return win32::INVALID_NAME;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return win32::IN_USE;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANT_ACCESS_FILE: return EACCES;
    case ERROR_PRIVILEGE_NOT_HELD: return EPERM;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_BROKEN_PIPE:   // a pipe nobody reads any more
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    default: return EIO;
    }
}

namespace host {

// The texts of the other hosts' C library, so that a message reads the same
// on every host (the Windows runtime words some differently, and has none
// for ELOOP).
const char* error_text(int code) {
    switch (code) {
    case ENOENT: return "No such file or directory";
    case EPERM: return "Operation not permitted";
    case EACCES: return "Permission denied";
    case EEXIST: return "File exists";
    case ENOTDIR: return "Not a directory";
    case EISDIR: return "Is a directory";
    case EINVAL: return "Invalid argument";
    case EIO: return "Input/output error";
    case ENOSPC: return "No space left on device";
    case EFBIG: return "File too large";
    case EMFILE: return "Too many open files";
    case ENOMEM: return "Cannot allocate memory";
    case ENAMETOOLONG: return "File name too long";
    case EPIPE: return "Broken pipe";
    case ELOOP: return "Too many levels of symbolic links";
    case EINTR: return "Interrupted system call";
    case win32::INVALID_NAME: return "name not valid on Windows";
    case win32::DEVICE_NAME: return "name reserved for a device on Windows";
    case win32::IN_USE: return "in use by another program";
    default: return std::strerror(code);
    }
}

}  // namespace host

}  // namespace dos
