// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) end the run as an
// internal fault: the termination handlers put the display back, one line
// goes to standard error, exit status 70. A fault while ending, or handlers
// that do not finish within seconds, end the process at once with status 70.
#pragma once

namespace pc {

void InstallFaultHandlers();
// Gives the calling thread a stack of its own for the signal handler, so a
// stack overflow can be reported too. Every thread of the machine calls it.
void ProtectThread();

}  // namespace pc
