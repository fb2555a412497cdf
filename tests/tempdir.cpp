/*
 * Makes a uniquely named directory, resolves relative names against it and deletes the whole tree
 * on destruction. Failing to make the directory or to write throws; read and exists report through
 * their results.
 */
#include "tempdir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
    // mkdtemp fills in the X's, so this must be a writable array.
    char tmpl[] = "/tmp/nglist-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With ec a failure is reported, not thrown, and the fallback can run.
    std::filesystem::remove_all(path_, ec);
    if (ec) {   // a tree deeper than PATH_MAX: rm walks it relatively
        pid_t pid = fork();
        if (pid == 0) {
            execlp("rm", "rm", "-rf", path_.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp fails; _exit skips the parent's inherited exit handlers.
            _exit(127);
        }
        int st;
        if (pid > 0) waitpid(pid, &st, 0);
    }
}

void TempDir::mkdir(const std::string& rel) const { std::filesystem::create_directories(*this / rel); }

void TempDir::write(const std::string& rel, const std::string& bytes) const {
    std::ofstream f(*this / rel, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + rel);
}

std::string TempDir::read(const std::string& rel) const {
    std::ifstream f(*this / rel, std::ios::binary);
    if (!f) return "<missing>";
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool TempDir::exists(const std::string& rel) const {
    struct stat st;
    // lstat does not follow links, so a dangling one exists.
    return lstat((*this / rel).c_str(), &st) == 0;
}
