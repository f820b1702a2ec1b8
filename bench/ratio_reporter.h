// The benchmarks' console reporter that also keeps each benchmark's time per
// iteration (the median when repeated), and their common run: ten
// repetitions in random interleaving unless asked otherwise, so that a
// benchmark and its baseline share the machine's ups and downs and ratios
// of medians stay steady on a busy machine.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace placard::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
	RatioReporter()
	    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) // colours for a person
	{
	}

	void ReportRuns(const std::vector<Run> &runs) override
	{
		for (const Run &run : runs) {
			if (run.iterations <= 0 || run.error_occurred)
				continue;
			const double perIteration =
			    run.real_accumulated_time / static_cast<double>(run.iterations);
			const std::string &name = run.run_name.function_name;
			if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
				seconds_[name] = perIteration;
			else if (run.run_type == Run::RT_Iteration && !seconds_.count(name))
				seconds_[name] = perIteration;
		}
		ConsoleReporter::ReportRuns(runs);
	}

	// Seconds per iteration of the benchmark, or 0 when it did not run.
	double seconds(const std::string &name) const
	{
		const auto it = seconds_.find(name);
		return it == seconds_.end() ? 0.0 : it->second;
	}

private:
	std::map<std::string, double> seconds_;
};

// Runs the benchmarks as the command line asks, reporting to `reporter`;
// false, having run none, on an argument Google Benchmark does not know.
inline bool runBenchmarks(int argc, char **argv, RatioReporter &reporter)
{
	std::vector<char *> args(argv, argv + argc);
	bool repetitionsGiven = false;
	bool interleavingGiven = false;
	for (int i = 1; i < argc; ++i) {
		repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
		interleavingGiven |=
		    std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
	}
	static char repetitions[] = "--benchmark_repetitions=10";
	static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
	static char interleaving[] = "--benchmark_enable_random_interleaving=true";
	if (!repetitionsGiven) {
		args.push_back(repetitions);
		args.push_back(aggregatesOnly);
	}
	if (!interleavingGiven)
		args.push_back(interleaving);
	int count = static_cast<int>(args.size());
	args.push_back(nullptr);
	benchmark::Initialize(&count, args.data());
	if (benchmark::ReportUnrecognizedArguments(count, args.data()))
		return false;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return true;
}

} // namespace placard::bench
