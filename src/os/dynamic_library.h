// Libraries loaded when a feature first needs them rather than at every start:
// the window and sound (SDL2, Xlib) and the network outputs (libmicrohttpd,
// libmosquitto) are used by few runs, and loading them and what they pull in
// would cost several times the rest of a start. Each library's functions we
// call are looked up once, by name, into a table of pointers.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

namespace wx {

// Opens the library soname and puts the function names[i] into entries[i].
// Returns "" when every one is there, else the loader's reason (a missing
// library, a missing function). A library loaded stays loaded: they keep
// threads and handlers of their own.
std::string loadFunctions(const char* soname, void** entries, const char* const* names, std::size_t count);

// The same into a table of function pointers, one name for each, in order.
template <typename Table, std::size_t N>
std::string loadTable(const char* soname, Table& table, const char* const (&names)[N]) {
  static_assert(sizeof(Table) == N * sizeof(void*), "one name for each entry of the table");
  static_assert(std::is_trivially_copyable_v<Table>);
  void* entries[N];
  std::string failure = loadFunctions(soname, entries, names, N);
  if (failure.empty()) std::memcpy(&table, entries, sizeof table);
  return failure;
}

// The same, the reason ending with the Debian package that holds the library.
template <typename Table, std::size_t N>
std::string loadTable(const char* soname, const char* package, Table& table, const char* const (&names)[N]) {
  std::string failure = loadTable(soname, table, names);
  if (!failure.empty()) failure += std::string(" (install the Debian package ") + package + ")";
  return failure;
}

}  // namespace wx
