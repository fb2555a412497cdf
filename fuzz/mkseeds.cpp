// Writes the seed corpus: mkseeds DIR (DIR/reader, DIR/path and DIR/decode
// must exist).
#include "examples/encoder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// An empty `bytes` succeeds, since fwrite's 0 equals its size, and leaves an empty file.
bool put(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands before `ok` so that an opened file is closed even after a short write.
    return f && std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string dir = argv[1];
    std::string head = ng::header("Seed notes", {"one", "two", "", "four", "five"}, 1, 2, 3);
    // The seed with a NUL inside gives its length, 5, or the string would stop at the NUL.
    std::vector<std::string> reader = {
        "",
        "NG",
        head.substr(0, 100),
        head,
        head + ng::body("plain line\n    indented   text\n\n\xC9\xCD\xCD\xBB\n"),
        head + ng::body("no line end at the end"),
        head + std::string("\xE5\x3A\x5B\x00\xE5", 5),
        "--" + ng::body(std::string(300, 'x') + "\n" + std::string(700, ' ') + "y\n"),
    };
    // The decode target's: the reads' length and the count's offset, then a body.
    std::string lines;
    // Text of 0 to 63 characters, then 2, 5, 8, 11 or 14 blanks: i = 3 gives 21 and 11. Two blanks
    // are too few for a space run.
    for (int i = 0; i < 40; ++i) lines += std::string(static_cast<std::size_t>(i * 7 % 70), 'x') + "  " + std::string(i % 5 * 3, ' ') + "y\n";
    // The leading pairs choose whole buffers, then reads of 129, 65 and 8 bytes; \x90 also puts
    // the count 8 below the size.
    std::vector<std::string> decode = {
        std::string("\0\0", 2) + ng::body(lines),
        std::string("\x81\x01", 2) + ng::body(lines),
        std::string("\xC0\x70", 2) + ng::body(lines + std::string(600, ' ')),
        std::string("\x87\x90", 2) + std::string(200, '\xE5') + ng::body(lines),
        std::string("\0\0", 2) + std::string(70, '\x5B') + std::string("\xE5\x00\x13\x05\x1A\xE5", 6),
    };
    // A newline parts the matcher's mask from its file name; verpat takes the whole text as one
    // pattern.
    std::vector<std::string> path = {
        "*.NG", "sub\\*.ng", "..\\*.NG", "\\*.NG", "C:\\WORK\\SUB\\*.NG", "D:*.NG", "D:\\LIB\\*.NG",
        "Q:*.NG", "NOSUCH\\*.NG", "C:\\MY.DIR\\REF", "..\\REF", "*.*\nTOOLS", "T?OLS.*\ntools.ng",
        "A*B*C\nAXXBYYC", "C:../../..//./WORK", "D:DATA\\..\\LIB\\",
    };
    bool ok = true;
    // &= does not short-circuit, so one failed file does not keep the others from being written.
    for (std::size_t i = 0; i < reader.size(); ++i) ok &= put(dir + "/reader/seed" + std::to_string(i), reader[i]);
    for (std::size_t i = 0; i < path.size(); ++i) ok &= put(dir + "/path/seed" + std::to_string(i), path[i]);
    for (std::size_t i = 0; i < decode.size(); ++i) ok &= put(dir + "/decode/seed" + std::to_string(i), decode[i]);
    return ok ? 0 : 1;
}
