// Loads the engine module as a host does. One implementation per platform
// (module_loader_posix.cpp, module_loader_windows.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vigil::testing_support {

// The loaded module, or null with `error` saying why it could not be loaded.
void* LoadModule(const std::string& path, std::string& error);

// The address of an exported function, or null.
void* FindExport(void* module, const char* name);

// The names of every symbol the module file exports, or nothing when they
// cannot be read here.
std::optional<std::vector<std::string>> ExportedNames(const std::string& path);

}  // namespace vigil::testing_support
