// loopway-sim: plays the real game headless with simulated players, many
// runs in parallel (one process per run), and writes each run's timeline,
// a summary table and the balance check.
#include "app/sim/SimCommand.h"

int main(int argc, char** argv) {
    return SimMain(argc, argv);
}
