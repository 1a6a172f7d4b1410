// Jobs that a benchmark times in a fresh process of this program, where nothing is warm yet: the
// program started again with the job's name in VARIZERI_BENCH_JOB runs that job alone and writes the
// seconds it took on its standard output.
#pragma once

#include <map>
#include <string>

namespace bench
{

// A job answers its own seconds, so that what it sets up first is not counted.
using FreshJob = double (*)();

std::map<std::string, FreshJob>& freshJobs();

struct FreshJobRegistration {
    FreshJobRegistration(const char* name, FreshJob job) { freshJobs()[name] = job; }
};

// The seconds the job took in a fresh process; a negative number when it could not run.
double secondsInFreshProcess(const std::string& name);

} // namespace bench
