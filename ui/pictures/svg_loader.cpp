/*
 * Loads the SVG drawing module on the first call and answers later ones from the remembered
 * outcome, with a mutex making concurrent callers wait for that single attempt.
 */
#include <mutex>

#include "sound/modules.h"
#include "ui/pictures/svg_module.h"

namespace rindel::ui {

const SvgModuleApi* svgModule(std::string& problem) {
  static std::mutex guard;
  static bool tried = false;
  static const SvgModuleApi* api = nullptr;
  static std::string why;
  std::lock_guard<std::mutex> hold(guard);
  if (!tried) {
    tried = true;
    const char* const file = "librindel-svg.so";
    if (void* module = sound::loadModule(file, why)) {
      using Entry = const SvgModuleApi* (*)();
      auto entry = reinterpret_cast<Entry>(sound::moduleSymbol(module, "rindel_svg_module"));
      const SvgModuleApi* table = entry ? entry() : nullptr;
      // The version is tested before draw is read, since a table of another version may be laid
      // out differently.
      if (table && table->version == kSvgModuleVersion && table->draw) {
        api = table;
      } else {
        why = std::string("\"") + file + "\" is not this game's picture module";
      }
    }
  }
  problem = api ? "" : why;
  return api;
}

}  // namespace rindel::ui
