/*
 * Opens libpng at run time and gathers the functions the encoder needs into a table of typed
 * pointers. Load does the work for one file, LoadLibPng remembers its outcome by file name, and
 * LibPng remembers the outcome for the default name.
 */
#include "platform/png/libpng_functions.h"

#include <dlfcn.h>

#include <map>

namespace murvex {

namespace {

// The pointer type comes from the field passed in, so the cast follows png.h. Only the first name
// not found is kept for the message.
template <typename Function>
bool Find(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr && missing.empty()) missing = name;
  return function != nullptr;
}

struct Loaded {
  LibPngFunctions functions;
  std::string why;  // empty when it loaded
};

Loaded Load(const std::string& file) {
  Loaded loaded;
  // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
  // the library's symbols from serving libraries loaded later.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = dlerror();
    loaded.why = "cannot load libpng: " + std::string(error != nullptr ? error : file);
    return loaded;
  }
  LibPngFunctions& f = loaded.functions;
  std::string missing;
  Find(library, "png_create_write_struct", f.create_write_struct, missing);
  Find(library, "png_create_info_struct", f.create_info_struct, missing);
  Find(library, "png_destroy_write_struct", f.destroy_write_struct, missing);
  Find(library, "png_set_longjmp_fn", f.set_longjmp_fn, missing);
  Find(library, "png_longjmp", f.longjmp, missing);
  Find(library, "png_get_error_ptr", f.get_error_ptr, missing);
  Find(library, "png_get_io_ptr", f.get_io_ptr, missing);
  Find(library, "png_set_write_fn", f.set_write_fn, missing);
  Find(library, "png_set_IHDR", f.set_IHDR, missing);
  Find(library, "png_set_PLTE", f.set_PLTE, missing);
  Find(library, "png_set_pHYs", f.set_pHYs, missing);
  Find(library, "png_set_filter", f.set_filter, missing);
  Find(library, "png_set_compression_level", f.set_compression_level, missing);
  Find(library, "png_write_info", f.write_info, missing);
  Find(library, "png_write_image", f.write_image, missing);
  Find(library, "png_write_end", f.write_end, missing);
  if (!missing.empty()) {
    dlclose(library);
    // Pointers into the closed library would dangle, so the whole table is emptied.
    loaded.functions = {};
    loaded.why = "cannot use libpng: " + file + " has no " + missing;
  }
  // A library that loaded stays loaded: its functions are used until the program ends.
  return loaded;
}

}  // namespace

std::string LibPngFileName() {
  return "libpng" + std::to_string(PNG_LIBPNG_VER_DLLNUM) + ".so." +
         std::to_string(PNG_LIBPNG_VER_SONUM);
}

const LibPngFunctions* LoadLibPng(const std::string& file, std::string& why) {
  // Failures are remembered too, so a file is tried once. Map entries do not move when others are
  // added, which keeps returned pointers valid.
  static std::map<std::string, Loaded> loaded;
  auto found = loaded.find(file);
  if (found == loaded.end()) found = loaded.emplace(file, Load(file)).first;
  if (!found->second.why.empty()) {
    why = found->second.why;
    return nullptr;
  }
  return &found->second.functions;
}

const LibPngFunctions* LibPng(std::string& why) {
  // The encoder's callbacks ask at every piece libpng writes: the answer is worked out once.
  static std::string failure;
  // The initializer writes into failure, so that string has to be declared first.
  static const LibPngFunctions* const functions = LoadLibPng(LibPngFileName(), failure);
  if (functions == nullptr) why = failure;
  return functions;
}

}  // namespace murvex
