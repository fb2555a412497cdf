/*
 * Builds a database in memory as a byte string. The header is laid out field by field at fixed
 * widths, and the encoded body is meant to be appended straight after it. No state is kept between
 * calls.
 */
#include "encoder.h"

#include <algorithm>

namespace ng {

namespace {

void field(std::string* out, std::string_view text, std::size_t size) {
    std::string f(text.substr(0, size));
    f.resize(size, '\0');
    *out += f;
}

// Low byte first on any host: 1 gives 01 00, -1 gives FF FF.
void value(std::string* out, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    out->push_back(static_cast<char>(u & 0xFF));
    out->push_back(static_cast<char>(u >> 8));
}

}  // namespace

std::string header(std::string_view title, const std::array<std::string, 5>& credits, std::int16_t first,
                   std::int16_t second, std::int16_t menus) {
    std::string h = "NG";
    value(&h, first);
    value(&h, second);
    value(&h, menus);
    field(&h, title, 40);
    for (const std::string& c : credits) field(&h, c, 66);
    return h;
}

unsigned char raw(unsigned char c) { return static_cast<unsigned char>(c ^ 0x1A); }

std::string body(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out.push_back(static_cast<char>(RAW_LINE_END));
            ++i;
            continue;
        }
        if (c == ' ') {
            std::size_t n = 1;
            while (i + n < text.size() && text[i + n] == ' ') ++n;
            i += n;
            // A count is one byte, so 700 blanks become runs of 255, 255 and 190. One or two left
            // over, as from 257, are stored as plain blanks.
            while (n >= 3) {
                std::size_t k = std::min<std::size_t>(n, 255);
                out.push_back(static_cast<char>(RAW_SPACE_RUN));
                out.push_back(static_cast<char>(k ^ 0x1A));
                n -= k;
            }
            out.append(n, static_cast<char>(raw(' ')));
            continue;
        }
        // These would collide with codes: 0xFF ^ 0x1A is 0xE5, the run code, and 0 ^ 0x1A is the
        // line end.
        if (c >= 32 && c != 0xFF) out.push_back(static_cast<char>(raw(c)));
        ++i;
    }
    return out;
}

}  // namespace ng
