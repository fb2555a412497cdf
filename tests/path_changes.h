// The ways of making a path lead to another directory: each takes TOP/DEEP
// below a temporary directory, which holds the file A.NG alone, and leaves
// the path TOP/DEEP leading to a new, empty directory.
#pragma once

#include "tempdir.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

struct PathChange {
    const char* what;
    void (*change)(const TempDir& tmp, const std::string& top);
};

// Callers give each entry its own `top` (T0, T1 and so on), since some leave siblings such as
// T0OLD behind.
inline const PathChange path_changes[] = {
    {"the directory itself renamed, another made in its place",
     [](const TempDir& tmp, const std::string& top) {
         // The old directory lives on as GONE with its A.NG, so anything still holding it open
         // would find the old file.
         std::filesystem::rename(tmp / (top + "/DEEP"), tmp / (top + "/GONE"));
         tmp.mkdir(top + "/DEEP");
     }},
    {"a step above renamed, another made in its place",
     [](const TempDir& tmp, const std::string& top) {
         // DEEP itself is not renamed here; only the step above it changes.
         std::filesystem::rename(tmp / top, tmp / (top + "OLD"));
         tmp.mkdir(top + "/DEEP");
     }},
    {"a step above removed and made again",
     [](const TempDir& tmp, const std::string& top) {
         // Nothing of the old tree remains, and the file system may give its inode numbers to the
         // new one.
         std::filesystem::remove_all(tmp / top);
         tmp.mkdir(top + "/DEEP");
     }},
    {"a step above replaced by a link to another tree",
     [](const TempDir& tmp, const std::string& top) {
         std::filesystem::rename(tmp / top, tmp / (top + "OLD"));
         tmp.mkdir(top + "ELSE/DEEP");
         // The link's target is relative, so it resolves from the link's own directory: T3 leads
         // to T3ELSE beside it.
         if (symlink((top + "ELSE").c_str(), (tmp / top).c_str()) != 0) throw std::runtime_error("symlink failed");
     }},
    {"a step above renamed over by another",
     [](const TempDir& tmp, const std::string& top) {
         tmp.mkdir(top + "NEW/DEEP");
         // rename() replaces a directory only if it is empty, so A.NG and then DEEP go first.
         std::filesystem::remove(tmp / (top + "/DEEP/A.NG"));
         std::filesystem::remove(tmp / (top + "/DEEP"));
         std::filesystem::rename(tmp / (top + "NEW"), tmp / top);
     }},
    {"the parent of the step above renamed, another made in its place",
     [](const TempDir& tmp, const std::string& top) {
         std::filesystem::rename(tmp / top, tmp / (top + "OLD"));
         tmp.mkdir(top + "/DEEP");
         // The old DEEP, with its A.NG, ends up inside the new one, as T5/DEEP/DEEP.
         std::filesystem::rename(tmp / (top + "OLD/DEEP"), tmp / (top + "/DEEP/DEEP"));
     }},
};
