// The names of one host directory as the DOS view sees them: grouped by
// their upper-case form, since names that differ only in case are one DOS
// name.  Kept in a hash by that form, in one block of memory, so that a
// lookup touches little of it; the search sorts what it matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
    void clear();
    // The number of DOS names.
    std::size_t size() const { return names_; }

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
        for (const Item& i : items_)
            if (i.first) f(i.upper_name(), i.entry);
    }
    // Calls f(entry) for every host name.
    template <class F>
    void each_name(F f) const {
        for (const Item& i : items_) f(i.entry);
    }

private:
    // A host name.  The first of a DOS name's host names holds the one
    // it maps to, and leads to the rare others that differ from it in case
    // only.
    struct Item {
        std::string upper;   // the first's alone, and only where it is not the host name
        Entry entry;
        std::uint64_t hash = 0;
        std::uint32_t next = 0;   // 1 + the index of the next of the same DOS name; 0: none
        bool first = false;

        const std::string& upper_name() const { return upper.empty() ? entry.name : upper; }
    };
    // The first item of DOS name `name` (any case), or nullptr.
    const Item* first_of(std::string_view name, std::uint64_t hash) const;
    void grow();

    std::vector<Item> items_;
    // Open addressing: each slot 0, or a first item's hash in its upper
    // half and 1 + its index in its lower.  At most half of them are taken.
    std::vector<std::uint64_t> slots_;
    std::size_t names_ = 0;
};

}  // namespace dos::posix
