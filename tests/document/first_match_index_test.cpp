#include "document/first_match_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvane {
namespace {

// Names with many twins, filed in parts in any order: every lookup finds the
// first entry of its name, as a search from the front would.
TEST(FirstMatchIndex, PartsFilledInAnyOrderFindTheFirstEntryOfEachName) {
    std::mt19937 random(13);
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i) names.push_back("n" + std::to_string(random() % 9000));
    std::vector<std::size_t> hashes;
    for (const std::string& n : names) hashes.push_back(TFirstMatchIndex::HashOf(n));
    std::unordered_map<std::string, std::size_t> firsts;
    for (std::size_t i = 0; i < names.size(); ++i) firsts.emplace(names[i], i);
    ASSERT_LT(firsts.size(), 9000u) << "some names are not there";
    const auto same = [&](std::size_t a, std::size_t b) { return names[a] == names[b]; };
    const auto hash = [&](std::size_t i) { return hashes[i]; };
    const auto named = [&](std::size_t i, std::string_view n) { return names[i] == n; };
    struct TCase {
        std::size_t MostParts;
        bool Reversed;
        bool LeaveOutTwinsBefore;  // an entry named as the one before it is given no part
    };
    for (const TCase c : {TCase{1, false, false}, TCase{2, true, false}, TCase{8, false, true}, TCase{8, true, true}}) {
        TFirstMatchIndex index;
        index.Prepare(names.size(), c.MostParts);
        EXPECT_EQ(index.Parts(), c.MostParts) << "20000 entries have room for 8 parts";
        std::vector<std::uint8_t> parts;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const bool twin = c.LeaveOutTwinsBefore && i > 0 && names[i] == names[i - 1];
            parts.push_back(twin ? TFirstMatchIndex::kNoPart : index.PartOf(hashes[i]));
        }
        for (std::size_t k = 0; k < index.Parts(); ++k) {
            const std::size_t part = c.Reversed ? index.Parts() - 1 - k : k;
            EXPECT_TRUE(index.BuildPart(part, names.size(), parts.data(), same, hash));
        }
        for (const auto& [name, first] : firsts) {
            ASSERT_EQ(index.Find(name, named), first) << name << " with " << c.MostParts << " parts";
        }
        EXPECT_EQ(index.Find("absent", named), TFirstMatchIndex::NotFound);
    }
}

// A part keeps one slot empty, where a search ends: names that crowd into
// one part are refused there instead of filling it and searching for ever.
TEST(FirstMatchIndex, APartTheNamesOverflowIsRefused) {
    TFirstMatchIndex index;
    index.Prepare(8192, 4);  // 16384 slots, four parts of 4096
    ASSERT_EQ(index.Parts(), 4u);
    std::vector<std::string> names;
    for (int i = 0; names.size() < 4096; ++i) {
        std::string n = "c" + std::to_string(i);
        if (index.PartOf(TFirstMatchIndex::HashOf(n)) == 0) names.push_back(std::move(n));
    }
    const auto same = [&](std::size_t a, std::size_t b) { return names[a] == names[b]; };
    const auto hash = [&](std::size_t i) { return TFirstMatchIndex::HashOf(names[i]); };
    const std::vector<std::uint8_t> parts(names.size(), 0);
    EXPECT_FALSE(index.BuildPart(0, names.size(), parts.data(), same, hash));
    EXPECT_TRUE(index.BuildPart(0, names.size() - 1, parts.data(), same, hash)) << "4095 names fit";
    index.Build(names.size(), same, hash);
    EXPECT_EQ(index.Find(names.back(), [&](std::size_t i, std::string_view n) { return names[i] == n; }),
              names.size() - 1);
}

}  // namespace
}  // namespace sorvane
