// Checks of the tables of functions that the programs load from a library when
// first needed. The tests link the library themselves: every entry must be the
// very function its type says, or a call through it goes astray.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace wx::test {

// One entry of a table against the function of its name, as linked.
using TableEntry = std::pair<const void*, const void*>;

template <typename F>
TableEntry entry(F loaded, F linked) {
  return {reinterpret_cast<const void*>(loaded), reinterpret_cast<const void*>(linked)};
}

// Each entry, named by its place in the table when it differs.
inline void expectEachEntryLinked(const std::vector<TableEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].first, entries[i].second) << "entry " << i;
}

}  // namespace wx::test
