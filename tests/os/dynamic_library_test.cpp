#include "os/dynamic_library.h"

#include <gtest/gtest.h>

#include <string>

namespace wx {
namespace {

// What the features loaded on demand say when they cannot be had: the
// library, or the function the library lacks.
TEST(DynamicLibrary, SaysWhichLibraryOrFunctionIsMissing) {
  struct Table {
    double (*cos)(double);
    double (*sin)(double);
  } table{};
  EXPECT_EQ(loadTable("libm.so.6", table, {"cos", "sin"}), "");
  ASSERT_NE(table.cos, nullptr);
  EXPECT_EQ(table.cos(0.0), 1.0);
  EXPECT_EQ(table.sin(0.0), 0.0);

  Table untouched{};
  EXPECT_EQ(loadTable("libm.so.6", untouched, {"cos", "wx_no_such_function"}),
            "libm.so.6: no function wx_no_such_function");
  EXPECT_EQ(untouched.cos, nullptr);  // nothing filled in by halves
  const std::string missing = loadTable("libwx-no-such.so.7", untouched, {"cos", "sin"});
  EXPECT_NE(missing.find("libwx-no-such.so.7"), std::string::npos) << missing;
  EXPECT_EQ(missing.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace wx
