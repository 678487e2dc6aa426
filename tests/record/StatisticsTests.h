#pragma once

// Runs the tests of the statistics' figures; returns how many failed.
int runStatisticsTests(int argc, char **argv);
// and those of the recognition rounds.
int runStatisticsReactionTests(int argc, char **argv);
