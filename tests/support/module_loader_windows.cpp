// The module as a DLL: LoadLibrary, GetProcAddress, and the export
// directory of the loaded image for its exports.
#include <windows.h>

#include <string>
#include <vector>

#include "support/module_loader.h"

namespace vigil::testing_support {
namespace {

// Takes the path by value and changes its own copy, so the caller's string keeps its slashes.
std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

}  // namespace

void* LoadModule(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(WindowsPath(path).c_str());
    if (module == nullptr) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* FindExport(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

std::optional<std::vector<std::string>> ExportedNames(const std::string& path) {
    std::string error;
    // The module handle is the address at which the image is mapped, so the offsets in its headers
    // can be added to it directly.
    auto* image = static_cast<const unsigned char*>(LoadModule(path, error));
    if (image == nullptr) return std::nullopt;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::vector<std::string> names;
    // A module without an export directory gives an empty list; nothing is returned when it could
    // not be loaded.
    if (directory.Size != 0) {
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image + directory.VirtualAddress);
        // Each entry is itself an offset from the image base, leading to a zero-ended name.
        const auto* nameOffsets = reinterpret_cast<const DWORD*>(image + exports->AddressOfNames);
        // With five functions and three names this adds three entries and the loop after it two
        // placeholders.
        for (DWORD i = 0; i < exports->NumberOfNames; ++i)
            names.emplace_back(reinterpret_cast<const char*>(image + nameOffsets[i]));
        // Exports by ordinal only have no name but count all the same.
        for (DWORD i = exports->NumberOfNames; i < exports->NumberOfFunctions; ++i) names.emplace_back("#ordinal");
    }
    // Balances the LoadModule above. It has to come last: the headers and names lie inside the
    // image, and the list holds copies.
    FreeLibrary(reinterpret_cast<HMODULE>(const_cast<unsigned char*>(image)));
    return names;
}

}  // namespace vigil::testing_support
