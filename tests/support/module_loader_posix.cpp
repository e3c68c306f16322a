// The module as a shared object: dlopen, dlsym, and nm for its exports.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/module_loader.h"

namespace vigil::testing_support {

void* LoadModule(const std::string& path, std::string& error) {
    // RTLD_NOW resolves undefined functions at load time, so a missing one fails here and not at
    // its first call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) error = dlerror();
    return module;
}

void* FindExport(void* module, const char* name) { return dlsym(module, name); }

std::optional<std::vector<std::string>> ExportedNames(const std::string& path) {
    // Without nm the result is "cannot be read", which a caller can tell from an empty list.
    if (std::system("command -v nm >/dev/null 2>&1") != 0) return std::nullopt;
    const std::string command = "nm -D --defined-only '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::vector<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The name is the last field of a line: "0000000000001139 T Name" gives "Name".
        const size_t lastSpace = text.rfind(' ');
        names.push_back(lastSpace == std::string::npos ? text : text.substr(lastSpace + 1));
    }
    // A failing nm discards the names gathered so far, so that a partial list is not taken for the
    // full one.
    if (pclose(pipe) != 0) return std::nullopt;
    return names;
}

}  // namespace vigil::testing_support
