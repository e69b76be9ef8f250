// Mapsmith: the program that creates a new network map. Its main module
// (Start, Finish, the main body) and GenerNet, the whole dialog and the
// creation.
#pragma once
#include <string>

#include "generator/answers.h"
#include "generator/creation.h"
#include "pc/program.h"

namespace mapsmith {

// Asks for the directory, the name and the parameters of a new network,
// creates its map in net and reads it back as a check. Everything it does
// is shown to the user.
void GenerNet(net::Net4& net);
// The main body: the units' start-ups, Start, GenerNet; the program's net
// lives until the program ends.
void MainBody();

// --- the steps of GenerNet (exposed for their tests) -----------------------------
// Whether the file at MapPath may be written: the overwrite question when it
// exists, else a trial creation (erased again). Binds net.fNet to MapPath.
bool MayWrite(net::Net4& net, const std::string& MapPath, const std::string& Shown);
// The parameter dialog in the input box: false when the user gave up (Esc).
bool AskParams(const std::string& Shown, NetParams& P);

}  // namespace mapsmith
