// The copy check at its limits: the time and the peak memory of one check, each case in a fresh
// process of its own (this program started again with the case's number), so that one case's
// heap does not hide another's. "check" is the peak resident size the check added to the
// process's, which held the sent groups and the copy before it. A case the main window refuses
// before checking is marked so, and checked all the same. A child may take at most 4 GB of address
// space and 60 s of CPU; one that runs out is reported as such.
//
//   bench_copy_limits            every case, one line each
//   bench_copy_limits <case>     one case (the child)

#include "training/CopyCheck.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case
{
    const char *name;
    int sentGroups, sentSize;   // sent: groups of sentSize signs
    int copiedGroups, copySize; // copied: groups of copySize signs
    bool garbage;               // the copy shares nothing with the sent groups but chance
};

const Case Cases[] = {
    {"exact copy, 2000 groups of 5", 2000, 5, 2000, 5, false},
    {"copy 21000 signs in groups of 5 against 1000 groups of 5", 1000, 5, 4200, 5, true},
    {"copy 21000 signs as one group against one word of 5000", 1, 5000, 1, 21000, true},
    {"copy 21000 one-sign groups against 5000 one-sign words", 5000, 1, 21000, 1, true},
    {"copy 61000 signs in groups of 5 against 3000 groups of 5", 3000, 5, 12200, 5, true},
    {"copy 61000 signs as one group against one word of 15000", 1, 15000, 1, 61000, true},
    {"copy of 20000 groups of 5 against 20000 groups of 5", 20000, 5, 20000, 5, true},
    {"copy 401000 signs in groups of 5 against 20000 groups of 5", 20000, 5, 80200, 5, true},
};

// The worst copies of the largest transmission the window checks, at the largest copy it
// checks: the sent words one sign each, or one word whole, or groups of 5, 25 or 100 signs.
std::vector<Case> limitCases()
{
    const int sent = int(training::MaxCheckedSigns);
    const int copy = int(training::MaxCheckedCopySigns);
    return {
        {"limit: one word, the copy one group", 1, sent, 1, copy, true},
        {"limit: one word, the copy one group of half", 1, sent, 1, copy / 2, true},
        {"limit: one-sign words, the copy one-sign groups", sent, 1, copy, 1, true},
        {"limit: one-sign words, the copy half as many", sent, 1, copy / 2, 1, true},
        {"limit: half as many one-sign words, one-sign groups", sent / 2, 1, copy, 1, true},
        {"limit: groups of 5, the copy groups of 5", sent / 5, 5, copy / 5, 5, true},
        {"limit: groups of 5, the copy one-sign groups", sent / 5, 5, copy, 1, true},
        {"limit: groups of 5, the copy one group", sent / 5, 5, 1, copy, true},
        {"limit: words of 20, the copy one group", sent / 20, 20, 1, copy, true},
        {"limit: words of 21, the copy one group", sent / 21, 21, 1, copy, true},
        {"limit: one-sign words, the copy one group", sent, 1, 1, copy, true},
        {"limit: one word, the copy one-sign groups", 1, sent, copy, 1, true},
        {"limit: words of 50, the copy one-sign groups", sent / 50, 50, copy, 1, true},
        {"limit: words of 100, the copy words of 25", sent / 100, 100, copy / 25, 25, true},
        {"limit: words of 25, the copy words of 25", sent / 25, 25, copy / 25, 25, true},
        {"limit: words of 100, the copy words of 50", sent / 100, 100, copy / 50, 50, true},
        {"limit: exact copy of groups of 5", sent / 5, 5, sent / 5, 5, false},
    };
}

std::vector<Case> allCases()
{
    std::vector<Case> all(std::begin(Cases), std::end(Cases));
    for (const Case &c : limitCases())
        all.push_back(c);
    return all;
}

long maxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double cpuTimeMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000;
}

int runCase(const Case &c)
{
    const std::u32string signs = U"0123456789АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЬЭЮЯ";
    std::mt19937 random(1225);
    std::vector<std::u32string> sent;
    std::u32string copy;
    std::size_t sentSigns = 0;
    for (int g = 0; g < c.sentGroups; ++g) {
        std::u32string group;
        for (int s = 0; s < c.sentSize; ++s)
            group += signs[random() % signs.size()];
        sentSigns += group.size();
        sent.push_back(group);
    }
    for (int g = 0; g < c.copiedGroups; ++g) {
        if (c.garbage)
            for (int s = 0; s < c.copySize; ++s)
                copy += signs[random() % signs.size()];
        else
            copy += sent[std::size_t(g) % sent.size()];
        copy += U"  ";
    }
    const std::size_t copySigns = training::countSigns(copy);
    const bool refused =
        copySigns > training::maxCopySigns(sentSigns) || copySigns > training::MaxCheckedCopySigns;
    // The first check sets the peak; the time is the fastest of three, in wall-clock and in
    // CPU time (a loaded machine stretches the first more than the second).
    const long before = maxRssKb();
    double wallMs = 0, cpuMs = 0;
    int right = 0;
    for (int run = 0; run < 3; ++run) {
        const double cpuStart = cpuTimeMs();
        const auto start = std::chrono::steady_clock::now();
        try {
            right = training::checkCopy(sent, copy).right;
        } catch (const std::bad_alloc &) {
            std::printf("%-62s | %7zu | %6zu | out of memory (4 GB address space)\n", c.name,
                        copySigns, sentSigns);
            return 0;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (run == 0 || ms < wallMs) {
            wallMs = ms;
            cpuMs = cpuTimeMs() - cpuStart;
        }
        if (ms > 5000)
            break; // one run of a case that slow says enough
    }
    const long after = maxRssKb();
    std::printf("%-62s | %7zu | %6zu | %8.1f ms | %8.1f ms | %7.1f MB | %7.1f MB | %s (right %d)\n",
                c.name, copySigns, sentSigns, wallMs, cpuMs, double(after) / 1024,
                double(after - before) / 1024, refused ? "refused" : "accepted", right);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<Case> cases = allCases();
    if (argc > 1) {
        const int index = std::atoi(argv[1]);
        if (index < 0 || index >= int(cases.size()))
            return 2;
        const rlimit memory{4ul << 30, 4ul << 30};
        const rlimit cpu{60, 62};
        setrlimit(RLIMIT_AS, &memory);
        setrlimit(RLIMIT_CPU, &cpu);
        return runCase(cases[std::size_t(index)]);
    }
    std::printf("checked: transmissions up to %zu signs, copies up to %zu signs\n",
                training::MaxCheckedSigns, training::MaxCheckedCopySigns);
    std::printf("%-62s | %7s | %6s | %11s | %11s | %10s | %10s | the window\n", "case", "copy",
                "sent", "wall time", "CPU time", "peak RSS", "check");
    std::fflush(stdout);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const pid_t child = fork();
        if (child == 0) {
            const std::string index = std::to_string(i);
            execl("/proc/self/exe", argv[0], index.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::printf("%-62s | did not finish (%s)\n", cases[i].name,
                        WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU ? "60 s of CPU"
                                                                           : "killed");
        std::fflush(stdout);
    }
    return 0;
}
