/*
 * Hands both test classes to RunWindowTests, whose result becomes the exit code.
 */
#include "SendingTests.h"
#include "WindowTestRun.h"

int main(int argc, char **argv)
{
    return RunWindowTests<SendingCheckTests, SendingWindowTests>(argc, argv);
}
