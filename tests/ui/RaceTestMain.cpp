/*
 * Runs the callsign race's window tests and returns their outcome as the exit code.
 */
#include "RaceTests.h"
#include "WindowTestRun.h"

int main(int argc, char **argv)
{
    return RunWindowTests<RaceWindowTests>(argc, argv);
}
