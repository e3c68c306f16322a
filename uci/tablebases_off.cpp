// Tablebases for a build without the Gaviota probing library: probing is off
// and says so.
#include "tablebases.h"

namespace vigil::uci::tablebases {

const char* DefaultPath() { return ""; }

int Load(const std::string&, int, std::string& message) {
    message = "tablebases: this build has no Gaviota probing library, probing is off";
    return 0;
}

void Unload() {}

int Probe(const uint8_t*, int, int, int*) { return 0; }

uint64_t KnownProbesOnThisThread() { return 0; }

}  // namespace vigil::uci::tablebases
