#pragma once

#include <QTest>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

// Runs `save` over and over in a child process and kills the child at a random moment of its
// saves, `rounds` times, as a user who ends the program from outside would. After each kill,
// `afterKill` runs in this process; the rounds end at the first failed check. The moments come
// from a fixed seed, between the two delays after the child's start (microseconds).
template <typename Save, typename AfterKill>
void killDuringSaves(int rounds, Save save, AfterKill afterKill, int minDelayUs = 2000,
                     int maxDelayUs = 25000)
{
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayUs(minDelayUs, maxDelayUs);
    for (int round = 0; round < rounds && !QTest::currentTestFailed(); ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                for (;;)
                    save();
            } catch (...) {
            }
            ::_exit(1);
        }
        if (child < 0)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        afterKill();
    }
}
