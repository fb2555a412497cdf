// A directory's names as the DOS view keeps them: each DOS name maps to
// the exact upper-case host name, else to the byte-wise smallest, in
// whatever order the host names come; a step of a path in any case finds
// its host name; and the table holds any number of names.
#include "platform/posix/entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using dos::posix::Entries;
using dos::posix::Kind;

std::string name_of(const dos::posix::Entry* e) { return e ? e->name : "<none>"; }

TEST(Entries, PicksTheSameNameInEveryOrder) {
    const struct {
        std::vector<std::string> names;
        const char* pick;
    } cases[] = {
        {{"Alpha.ng", "ALPHA.NG", "alpha.ng"}, "ALPHA.NG"},
        {{"Alpha.ng", "alpha.ng", "aLPHA.NG"}, "Alpha.ng"},
        {{"b\xE9ta", "B\xE9TA"}, "B\xE9TA"},   // a byte past ASCII stays as it is
        {{"x", "X"}, "X"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> order = c.names;
        std::sort(order.begin(), order.end());
        do {
            Entries e;
            for (const std::string& n : order) e.add(n, Kind::REGULAR);
            e.add(order.front(), Kind::DIRECTORY);   // taken in already: stays as it is
            std::string upper = c.names.front();
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; });
            EXPECT_EQ(e.size(), 1u);
            EXPECT_EQ(name_of(e.pick(upper)), c.pick) << order.front();
            for (const std::string& n : order) {
                EXPECT_EQ(name_of(e.find(n)), n) << "the exact name first";
                EXPECT_EQ(e.find(n)->kind, Kind::REGULAR) << n;
            }
            std::vector<std::string> all;
            e.each_name([&](const dos::posix::Entry& x) { all.push_back(x.name); });
            std::sort(all.begin(), all.end());
            std::vector<std::string> want = c.names;
            std::sort(want.begin(), want.end());
            EXPECT_EQ(all, want);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(Entries, HoldsManyNamesAndFindsThemInAnyCase) {
    Entries e;
    e.add(".", Kind::DIRECTORY);
    e.add("..", Kind::DIRECTORY);
    e.add("back\\slash", Kind::REGULAR);
    const int n = 5000;
    char name[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "notes%05d.ng", i);
        e.add(name, i % 2 ? Kind::REGULAR : Kind::OTHER);
    }
    EXPECT_EQ(e.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "NOTES%05d.NG", i);
        const dos::posix::Entry* found = e.find(name);
        ASSERT_NE(found, nullptr) << name;
        std::snprintf(name, sizeof name, "notes%05d.ng", i);
        EXPECT_EQ(found->name, name);
        EXPECT_EQ(found->kind, i % 2 ? Kind::REGULAR : Kind::OTHER);
    }
    for (const char* missing : {"NOTES05000.NG", "NOTES0000.NG", "", ".", "..", "BACK\\SLASH", "NOTES00001.NG "})
        EXPECT_EQ(e.find(missing), nullptr) << missing;
    int seen = 0;
    e.each([&](const std::string& upper, const dos::posix::Entry& x) {
        ++seen;
        EXPECT_EQ(e.pick(upper), &x);
    });
    EXPECT_EQ(seen, n);
    e.clear();
    EXPECT_EQ(e.size(), 0u);
    EXPECT_EQ(e.find("NOTES00001.NG"), nullptr);
}

}  // namespace
