#include "tablebases.h"

#include <gtb-probe.h>

#include <filesystem>
#include <vector>

namespace vigil::uci::tablebases {

namespace {

const char** Paths = nullptr;
int MaxPieces = 0;
thread_local uint64_t KnownProbes = 0;

std::vector<std::string> SplitFolders(const std::string& text) {
    std::vector<std::string> folders;
    std::string folder;
    for (char c : text + ";") {
        if (c == ';') {
            if (!folder.empty()) folders.push_back(folder);
            folder.clear();
        } else {
            folder += c;
        }
    }
    return folders;
}

// The compression scheme of the tables in the folders: the one with most
// files, CP4 (the library's recommended scheme) on a tie. -1 when none.
int DetectScheme(const std::vector<std::string>& folders) {
    int counts[5] = {0, 0, 0, 0, 0};
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            const std::size_t at = name.rfind(".gtb");
            if (at == std::string::npos) continue;
            const std::string rest = name.substr(at + 4);
            if (rest.empty()) ++counts[tb_UNCOMPRESSED];
            else if (rest.size() == 4 && rest.compare(0, 3, ".cp") == 0 && rest[3] >= '1' && rest[3] <= '4')
                ++counts[rest[3] - '0'];
        }
    }
    int best = -1;
    for (int scheme = 4; scheme >= 0; --scheme)
        if (counts[scheme] > 0 && (best < 0 || counts[scheme] > counts[best])) best = scheme;
    return best;
}

int PiecesAvailable(unsigned availability) {
    if (availability & 0x30) return 5;
    if (availability & 0x0C) return 4;
    if (availability & 0x03) return 3;
    return 0;
}

}  // namespace

const char* DefaultPath() { return "/usr/share/gaviotatb/gtb4"; }

void Unload() {
    if (tb_is_initialized()) {
        tbcache_done();
        tb_done();
    }
    if (Paths != nullptr) Paths = tbpaths_done(Paths);
    MaxPieces = 0;
}

int Load(const std::string& paths, int cacheMb, std::string& message) {
    Unload();
    const std::vector<std::string> folders = SplitFolders(paths);
    if (folders.empty()) {
        message = "tablebases: no GaviotaTbPath set, probing is off";
        return 0;
    }
    const int scheme = DetectScheme(folders);
    if (scheme < 0) {
        message = "tablebases: no Gaviota tables found in " + paths + ", probing is off";
        return 0;
    }
    Paths = tbpaths_init();
    for (const std::string& folder : folders) Paths = tbpaths_add(Paths, folder.c_str());
    tb_init(0, scheme, Paths);
    // A quarter of the cache (32 of 128 parts) for win-draw-loss data; the engine
    // asks for distances, which use the rest.
    tbcache_init(static_cast<std::size_t>(cacheMb) * 1024 * 1024, 32);
    MaxPieces = PiecesAvailable(tb_availability());
    if (MaxPieces == 0) {
        Unload();
        message = "tablebases: no Gaviota tables found in " + paths + ", probing is off";
        return 0;
    }
    message = "tablebases: Gaviota tables for up to " + std::to_string(MaxPieces) + " pieces from " + paths;
    return MaxPieces;
}

int ConvertProbe(bool whiteToMove, unsigned info, unsigned plies, int* result) {
    if (info == tb_DRAW) {
        *result = 0;
        return 1;
    }
    if (info != tb_WMATE && info != tb_BMATE) return 0;
    const bool sideToMoveWins = (info == tb_WMATE) == whiteToMove;
    if (sideToMoveWins) {
        *result = static_cast<int>((plies + 1) / 2);
        return 1;
    }
    // The side to move is mated after plies / 2 moves of its own. The loss is
    // counted with the move it then cannot make, plies / 2 + 1: the engine
    // scores a loss in n as -10000 + 2n, which is then exactly its own score
    // for a side mated that many plies later (-9998 + plies), and a position
    // that is already mate is a loss in 1.
    const int moves = static_cast<int>(plies / 2) + 1;
    *result = -moves;
    return 1;
}

int Probe(const uint8_t* image, int blackToMove, int epSquare, int* result) {
    if (MaxPieces == 0 || image == nullptr || result == nullptr) return 0;
    unsigned whiteSquares[17], blackSquares[17];
    unsigned char whitePieces[17], blackPieces[17];
    int whites = 0, blacks = 0;
    for (unsigned square = 0; square < 64; ++square) {
        const int code = image[square];
        if (code == 0) continue;
        const int piece = code & 7, black = code & 8;
        if (piece < tb_PAWN || piece > tb_KING) return 0;
        if (whites + blacks >= MaxPieces) return 0;
        if (black) {
            blackSquares[blacks] = square;
            blackPieces[blacks++] = static_cast<unsigned char>(piece);
        } else {
            whiteSquares[whites] = square;
            whitePieces[whites++] = static_cast<unsigned char>(piece);
        }
    }
    whiteSquares[whites] = blackSquares[blacks] = tb_NOSQUARE;
    whitePieces[whites] = blackPieces[blacks] = tb_NOPIECE;
    const unsigned ep = epSquare > 0 && epSquare < 64 ? static_cast<unsigned>(epSquare) : unsigned{tb_NOSQUARE};
    const unsigned side = blackToMove ? tb_BLACK_TO_MOVE : tb_WHITE_TO_MOVE;
    unsigned info = tb_UNKNOWN, plies = 0;
    if (!tb_probe_hard(side, ep, tb_NOCASTLE, whiteSquares, blackSquares, whitePieces, blackPieces, &info, &plies))
        return 0;
    const int known = ConvertProbe(!blackToMove, info, plies, result);
    if (known == 1) ++KnownProbes;
    return known;
}

uint64_t KnownProbesOnThisThread() { return KnownProbes; }

}  // namespace vigil::uci::tablebases
