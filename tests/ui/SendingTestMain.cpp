#include "SendingTests.h"
#include "WindowTestRun.h"

int main(int argc, char **argv)
{
    return RunWindowTests<SendingCheckTests>(argc, argv);
}
