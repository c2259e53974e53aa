#pragma once
#include <string>

namespace rindel::sound {

// Loads one of the program's own modules (librindel-sound.so,
// librindel-synth.so) with dlopen and returns its handle, nullptr with the
// reason in `problem`. It is looked for beside the code that asks (the
// program, or the module that needs the other), then in the build tree it
// was built in; RINDEL_MODULE_DIR, when set, names the only folder looked in.
void* loadModule(const std::string& fileName, std::string& problem);
// The named entry point of a loaded module; nullptr when it has none.
void* moduleSymbol(void* module, const char* name);
// The path of one of the program's own helper programs (rindel-render-tune),
// looked for where the modules are; "" when there is none to run.
std::string findHelper(const std::string& fileName);

}  // namespace rindel::sound
