/*
 * Checks which payload type numbers the variant rule lists for a folder text. With the 64-bit flag
 * set, a folder with "(x86)" gets 3000 alone and one with "(64" gets 3001 alone, even beside
 * "(x86)". Every other text in the table gets 3001 then 3000. With the flag clear, every folder
 * gets 3000 alone. The second test runs the rule with the build's own bitness.
 */
#include <gtest/gtest.h>

#include <vector>

#include "deploy/variant_rule.h"
#include "support/fixtures.h"

namespace {

// Copies the first count entries into a vector, so whole lists, order included, compare with
// EXPECT_EQ.
std::vector<int> Types(const VariantList& list) { return std::vector<int>(list.types, list.types + list.count); }

TEST(VariantRule, BothBitnessesOverTheFolderKinds) {
    struct {
        const char* folder;
        std::vector<int> on64;
    } cases[] = {
        {"C:\\Program Files (X86)\\Editor\\Plug-Ins\\Quillane\\", {3000}},
        {"C:\\Program Files (x86)\\Editor\\", {3000}},
        {"C:\\Program Files\\Editor (64 Bit)\\Plug-Ins\\Quillane\\", {3001}},
        {"C:\\Program Files (x86)\\Editor (64\\", {3001}},  // "(64" wins
        {"D:\\Plugins\\", {3001, 3000}},
        {"C:\\Editor (x64)\\", {3001, 3000}},  // a letter between "(" and "64"
        {"******** BROWSE ********", {3001, 3000}},
    };
    for (const auto& c : cases) {
        // The second argument picks the 64-bit answers; the false call below expects {3000} for
        // every row.
        EXPECT_EQ(c.on64, Types(VariantListFor(fixture::W(c.folder).c_str(), true))) << c.folder;
        EXPECT_EQ(std::vector<int>{3000}, Types(VariantListFor(fixture::W(c.folder).c_str(), false))) << c.folder;
    }
}

TEST(VariantRule, ThisBuildRunsOnSixtyFourBitWindows) {
    // Under wine64 the process itself is 64-bit, so the rule takes the 64-bit answers.
    EXPECT_EQ((std::vector<int>{3001, 3000}), Types(PayloadTypesFor(L"D:\\Plugins\\")));
    // "D:\x (64\" holds "(64", so 3001 is present and 3000 is left out, as in the table.
    EXPECT_TRUE(HasPayloadType(PayloadTypesFor(L"D:\\x (64\\"), 3001));
    EXPECT_FALSE(HasPayloadType(PayloadTypesFor(L"D:\\x (64\\"), 3000));
}

}  // namespace
