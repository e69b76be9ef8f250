// Mapsmith: the program that creates a new network map. Its main module
// (Start, Finish, the main body) and GenerNet, the whole dialog and the
// creation.
#pragma once
#include <string>

#include "generator/creation.h"
#include "pc/program.h"

namespace mapsmith {

// The state of the program's main module.
struct State {
    pc::ExitHandler SaveExitProc = nullptr;  // the termination handler before Finish
};

// The program's main module.
inline State state;

// Installs Finish as the termination handler, switches to graphics mode 16
// and paints the background.
void Start();
// The termination handler: puts SaveExitProc back, text mode 3, exit code 0.
void Finish();
// Asks for the directory, the name and the parameters of a new network,
// creates its map and reads it back as a check. Everything it does is shown
// to the user.
void GenerNet();
// The main body: the units' start-ups, Start, GenerNet.
void MainBody();

// --- the steps of GenerNet (exposed for their tests) -----------------------------
// Whether the file at MapPath may be written: the overwrite question when it
// exists, else a trial creation (erased again). Binds net::state.fNet to MapPath.
bool MayWrite(const std::string& MapPath, const std::string& Shown);
// The parameter dialog in the input box: false when the user gave up (Esc).
bool AskParams(const std::string& Shown, NetParams& P);
// The single the header will hold is the value itself.
bool HeaderHolds(float v);

}  // namespace mapsmith
