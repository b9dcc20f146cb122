// The functions of a shared library the program opens itself (dlopen)
// rather than links, so that a run that never uses it never loads it: the
// sound's ALSA and the history's SQLite. Adapter: dlsym(3).
#pragma once

#include <dlfcn.h>

namespace quotaman {

// Sets `function` to the library's function called `name`, typed as the
// library's own header declares it; false when the library has none.
template <typename Function>
bool lookUp(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

}  // namespace quotaman
