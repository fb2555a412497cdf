// The names of the new files into which the hosts that imitate DOS write
// listings, each to take its listing's name once whole: ".nglist-", the
// process's number, '-', a count.
#pragma once

#include <string_view>

namespace dos {

// Whether `name` is such a file's, of any run: never matched, so that two
// runs in one directory never take each other's unfinished listings.
inline bool is_scratch(std::string_view name) {
    constexpr std::string_view start = ".nglist-";
    if (!name.starts_with(start)) return false;
    name.remove_prefix(start.size());
    std::size_t dash = name.find('-');
    auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(name.substr(0, dash)) && digits(name.substr(dash + 1));
}

}  // namespace dos
