// The pages of an allocation unit kept as runs: single pages and extents in any order become
// ascending runs that neither overlap nor touch, and a page is found in them.
#include "datafile/data_file.h"

#include <gtest/gtest.h>

namespace quenlor::datafile {
namespace {

TEST(UnitPages, RunsAreSortedMergedAndSearched) {
    UnitPages pages;
    pages.add(40, 8);   // an extent
    pages.add(48, 8);   // the next: one run with it
    pages.add(9);       // a single page, below
    pages.add(44, 2);   // inside a run already there
    pages.add(10);
    pages.add(100, 3);
    pages.add(5, 0);    // nothing
    pages.normalise();
    ASSERT_EQ(pages.runs.size(), 3u);
    EXPECT_EQ(pages.runs[0].first, 9u);
    EXPECT_EQ(pages.runs[0].count, 2u);
    EXPECT_EQ(pages.runs[1].first, 40u);
    EXPECT_EQ(pages.runs[1].count, 16u);
    EXPECT_EQ(pages.runs[2].first, 100u);
    EXPECT_EQ(pages.count(), 21u);
    for (const std::uint32_t page : {9u, 10u, 40u, 55u, 100u, 102u}) EXPECT_TRUE(pages.contains(page)) << page;
    for (const std::uint32_t page : {0u, 8u, 11u, 39u, 56u, 99u, 103u, 0xffffffffu}) EXPECT_FALSE(pages.contains(page)) << page;
    EXPECT_EQ(pages.list().size(), 21u);
}

}  // namespace
}  // namespace quenlor::datafile
