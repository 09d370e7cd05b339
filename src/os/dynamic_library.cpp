/*
 * Binds a shared library's functions at run time through dlopen and dlsym, stopping at the first
 * failure.
 */
#include "os/dynamic_library.h"

#include <dlfcn.h>

namespace wx {

std::string loadFunctions(const char* soname, void** entries, const char* const* names, std::size_t count) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    // A std::string cannot be built from a null pointer.
    return why ? why : std::string(soname) + ": cannot be loaded";
  }
  for (std::size_t i = 0; i < count; ++i) {
    entries[i] = dlsym(library, names[i]);
    // Entries before i are already filled, so a failure leaves the array partly set.
    if (!entries[i]) return std::string(soname) + ": no function " + names[i];
  }
  return "";
}

}  // namespace wx
