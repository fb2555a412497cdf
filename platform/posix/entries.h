// The names of one host directory as the DOS view sees them: grouped by
// their upper-case form, since names that differ only in case are one DOS
// name.  Kept by that form in a hash; the search sorts what it matches.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dos::posix {

// What an entry is, as reading the directory told: UNKNOWN (the host
// did not say, or it is a symbolic link) must be asked of the file itself.
enum class Kind : unsigned char { UNKNOWN, REGULAR, DIRECTORY, OTHER };

struct Entry {
    std::string name;   // the host's own name
    Kind kind = Kind::UNKNOWN;
};

class Entries {
public:
    // Takes in host name `name`, unless the DOS view cannot show it ("."
    // and "..", and names that hold a backslash).  A name held already
    // stays as it is.
    void add(std::string_view name, Kind kind);
    void clear() { by_upper_.clear(); }
    std::size_t size() const { return by_upper_.size(); }

    // The host name that DOS name `upper` (upper case) maps to: the exact
    // upper-case name, else the byte-wise smallest.  nullptr if none.
    const Entry* pick(std::string_view upper) const;
    // The host name a step `name` of a DOS path, in any case, maps to:
    // the entry of exactly that name, else pick's.
    const Entry* find(std::string_view name) const;

    // Calls f(upper, entry) for each DOS name and the entry pick gives it,
    // in no particular order.
    template <class F>
    void each(F f) const {
        for (const auto& [upper, names] : by_upper_) f(upper, names.pick);
    }
    // Calls f(entry) for every host name.
    template <class F>
    void each_name(F f) const {
        for (const auto& [upper, names] : by_upper_) {
            f(names.pick);
            for (const Entry& e : names.others) f(e);
        }
    }

private:
    // One DOS name's host names: the one it maps to, and the rare others
    // that differ from it in case only.
    struct Names {
        Entry pick;
        std::vector<Entry> others;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    const Names* names_of(std::string_view name, char (&buf)[256]) const;

    std::unordered_map<std::string, Names, Hash, std::equal_to<>> by_upper_;
};

}  // namespace dos::posix
