/*
 * Finds the program's own binaries by bare file name, to load them with dlopen or hand back a path
 * to run. Both lookups walk one folder list, built anew on each call, and stop at the first folder
 * that works.
 */
#include "sound/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace rindel::sound {
namespace {

// The folder of the file this code was loaded from.
std::string ownFolder() {
  // Asks the loader which binary holds this very function, so code built into a module gets the
  // module's folder: "/opt/g/a.so" gives "/opt/g". A name without a slash gives ".", and a failed
  // lookup gives "", which the callers skip.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname) return "";
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Where the program's own modules and helpers are looked for, in order.
std::vector<std::string> moduleFolders() {
  std::vector<std::string> folders;
  // Set but empty counts as unset.
  if (const char* named = std::getenv("RINDEL_MODULE_DIR"); named && *named) {
    folders.push_back(named);
  } else {
    folders.push_back(ownFolder());
#ifdef RINDEL_MODULE_BUILD_DIR
    folders.push_back(RINDEL_MODULE_BUILD_DIR);
#endif
  }
  return folders;
}

}  // namespace

std::string findHelper(const std::string& fileName) {
  for (const std::string& folder : moduleFolders()) {
    if (folder.empty()) continue;
    const std::string path = folder + "/" + fileName;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

void* loadModule(const std::string& fileName, std::string& problem) {
  const std::vector<std::string> folders = moduleFolders();
  std::string reasons;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string path = folder + "/" + fileName;
    // RTLD_NOW makes a missing function fail here, where the next folder can still be tried,
    // rather than at its first call.
    if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    const char* why = ::dlerror();
    if (!reasons.empty()) reasons += "; ";
    reasons += why ? why : path + ": cannot be loaded";
  }
  problem = "\"" + fileName + "\" cannot be loaded (" + (reasons.empty() ? "no folder to look in" : reasons) + ")";
  return nullptr;
}

void* moduleSymbol(void* module, const char* name) { return module ? ::dlsym(module, name) : nullptr; }

}  // namespace rindel::sound
