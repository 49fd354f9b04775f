#pragma once

// The loopway-sim command: flags, the runs in parallel processes, progress on
// the terminal, the summary and the balance check. Returns the exit status.
int SimMain(int argc, char** argv);
