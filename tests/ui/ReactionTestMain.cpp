/*
 * Runs the window tests and returns RunWindowTests' result as exit code.
 */
#include "ReactionTests.h"
#include "WindowTestRun.h"

int main(int argc, char **argv)
{
    return RunWindowTests<ReactionWindowTests>(argc, argv);
}
