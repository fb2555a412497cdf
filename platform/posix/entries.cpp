#include "entries.h"

#include "../ascii.h"
#include "../imitation/upper.h"

#include <algorithm>

namespace dos::posix {

void Entries::add(std::string_view name, Kind kind) {
    if (name == "." || name == ".." || name.find('\\') != std::string_view::npos) return;
    auto [it, made] = by_upper_.try_emplace(upper(std::string(name)));
    Names& n = it->second;
    if (made) {
        n.pick = {std::string(name), kind};
        return;
    }
    if (n.pick.name == name) return;
    for (const Entry& e : n.others)
        if (e.name == name) return;
    // Of names equal but for case, the upper-case one is the byte-wise
    // smallest (A-Z come before a-z), so the smallest is the one to pick.
    Entry e{std::string(name), kind};
    if (e.name < n.pick.name) std::swap(e, n.pick);
    n.others.push_back(std::move(e));
}

// The names of DOS name `name` (any case), upper-cased into `buf` where it
// fits: no name in a directory is longer.
const Entries::Names* Entries::names_of(std::string_view name, char (&buf)[256]) const {
    decltype(by_upper_)::const_iterator it;
    if (name.size() <= sizeof buf) {
        std::transform(name.begin(), name.end(), buf, upcase);
        it = by_upper_.find(std::string_view(buf, name.size()));
    } else {
        it = by_upper_.find(upper(std::string(name)));
    }
    return it == by_upper_.end() ? nullptr : &it->second;
}

const Entry* Entries::pick(std::string_view upper) const {
    auto it = by_upper_.find(upper);
    return it == by_upper_.end() ? nullptr : &it->second.pick;
}

const Entry* Entries::find(std::string_view name) const {
    char buf[256];
    const Names* n = names_of(name, buf);
    if (!n) return nullptr;
    for (const Entry& e : n->others)
        if (e.name == name) return &e;
    return &n->pick;
}

}  // namespace dos::posix
