/*
 * Files host names by a hash of their upper-case form, so a lookup in any case lands on one group.
 * A slot leads to the group's first item, from which `next` links the other spellings; those have
 * no slot of their own. Adding sees to it that the first item holds the entry the DOS view
 * reaches, so a lookup rarely walks further. Pointers handed out lead into the item vector: a
 * later add or clear may invalidate them.
 */
#include "entries.h"

#include "../ascii.h"
#include "../fnv.h"
#include "../imitation/upper.h"

#include <utility>

namespace dos::posix {

namespace {

// Of the name's upper-case form: FNV-1a, its bits then mixed so that the
// low ones, which pick the slot, depend on all of them.
std::uint64_t hash_upper(std::string_view name) {
    std::uint64_t h = FNV_START;
    for (char c : name) h = fnv_step(h, static_cast<unsigned char>(upcase(c)));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    return h;
}

bool same_upper(const std::string& upper, std::string_view name) {
    if (upper.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (upper[i] != upcase(name[i])) return false;
    return true;
}

// The upper half of a hash, kept in the slot so that most mismatches are passed over without
// touching the item.
constexpr std::uint64_t tag(std::uint64_t hash) { return hash & ~std::uint64_t{0xFFFFFFFF}; }

}  // namespace

void Entries::clear() {
    items_.clear();
    slots_.clear();
    names_ = 0;
}

const Entries::Item* Entries::first_of(std::string_view name, std::uint64_t hash) const {
    if (slots_.empty()) return nullptr;
    std::size_t mask = slots_.size() - 1;
    // Ends because at least half the slots are 0.
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        std::uint64_t slot = slots_[at];
        if (!slot) return nullptr;
        if (tag(slot) != tag(hash)) continue;
        const Item& i = items_[(slot & 0xFFFFFFFF) - 1];
        if (i.hash == hash && same_upper(i.upper_name(), name)) return &i;
    }
}

// Refiles the first items from their stored hashes; no name is hashed again.
void Entries::grow() {
    std::size_t size = slots_.empty() ? 16 : 2 * slots_.size();
    slots_.assign(size, 0);
    for (std::size_t n = 0; n < items_.size(); ++n) {
        if (!items_[n].first) continue;
        std::size_t at = items_[n].hash & (size - 1);
        while (slots_[at]) at = (at + 1) & (size - 1);
        slots_[at] = tag(items_[n].hash) | (n + 1);
    }
}

void Entries::add(std::string_view name, Kind kind) {
    if (name == "." || name == ".." || name.find('\\') != std::string_view::npos) return;
    std::uint64_t hash = hash_upper(name);
    if (const Item* found = first_of(name, hash)) {
        std::size_t n = static_cast<std::size_t>(found - items_.data());
        for (std::size_t i = n + 1; i; i = items_[i - 1].next)
            if (items_[i - 1].entry.name == name) return;
        // Of names equal but for case, the first is the one the DOS view
        // reaches (imitation/upper.h).
        Item& first = items_[n];
        // Set before the swap, since an empty `upper` makes upper_name() read the entry's name.
        if (first.upper.empty()) first.upper = first.entry.name;
        Item other;
        other.entry = {std::string(name), kind};
        other.next = first.next;
        // Only the entries trade places: the slot and the chain still lead to item n.
        if (reached_before(other.entry.name, first.entry.name)) std::swap(other.entry, first.entry);
        items_.push_back(std::move(other));
        // Indexed anew, as push_back may have moved the items and left `first` dangling.
        items_[n].next = static_cast<std::uint32_t>(items_.size());
        return;
    }
    // Before the new item is appended, or grow() could file it too. With 16 slots, the ninth DOS
    // name (2 * 9 > 16) doubles them.
    if (2 * (names_ + 1) > slots_.size()) grow();
    Item& first = items_.emplace_back();
    first.entry.name.assign(name);
    first.entry.kind = kind;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (upcase(name[i]) != name[i]) {
            first.upper.assign(name);
            for (char& c : first.upper) c = upcase(c);
            break;
        }
    first.hash = hash;
    first.first = true;
    ++names_;
    std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at]) at = (at + 1) & mask;
    slots_[at] = tag(hash) | items_.size();
}

const Entry* Entries::pick(std::string_view upper) const {
    const Item* i = first_of(upper, hash_upper(upper));
    return i ? &i->entry : nullptr;
}

const Entry* Entries::find(std::string_view name) const {
    const Item* first = first_of(name, hash_upper(name));
    if (!first) return nullptr;
    // The first item needs no comparison, being the answer when no other matches. With "Readme"
    // and "readme" held, "readme" finds the second, "README" the first.
    for (std::size_t i = first->next; i; i = items_[i - 1].next)
        if (items_[i - 1].entry.name == name) return &items_[i - 1].entry;
    return &first->entry;
}

}  // namespace dos::posix
