#include "reader.h"
#include "state.h"

#include <cstdint>
#include <cstring>

namespace {

// Reads an n-byte field into Output, NUL-ended; bytes past the end of the
// file read as zeros.
void read_field(std::size_t n) {
    std::memset(Output, 0, n + 1);
    fp.read(Output, n);
}

std::int16_t read_value() {
    unsigned char b[2] = {0, 0};
    fp.read(b, 2);
    return static_cast<std::int16_t>(b[0] | b[1] << 8);
}

}  // namespace

void NGHeader() {
    read_field(2);
    DTA.size -= 2;
    if (Output[0] != 'N' || Output[1] != 'G') return;

    std::int16_t c = read_value();
    dos::std_output.print("I Dont Know   : %d\n", c);
    c = read_value();
    dos::std_output.print("I Dont Know   : %d\n", c);
    c = read_value();
    dos::std_output.print("Menu Count    : %d\n", c);

    read_field(40);
    dos::std_output.print("Database Name : %s\n", Output);
    ot.print("!name : %s\n", Output);
    dos::std_output.print("Credits :\n");
    ot.print("!credits:\n");
    DTA.size -= 46;

    for (c = 0; c != 5; ++c) {
        read_field(66);
        dos::std_output.print("%s\n", Output);
        ot.print("%s\n", Output);
        DTA.size -= 66;
    }
}
