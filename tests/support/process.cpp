// Running test programs as processes.
#include "support/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/files.h"

namespace placard::test {

// A relative `program` is looked up from `dir`, because execv runs after the chdir, and execv does
// not search PATH.
ProcessResult runProcess(const std::filesystem::path &dir, const std::string &program,
                         const std::vector<std::string> &args,
                         const std::map<std::string, std::string> &env, Environment environment)
{
	const std::filesystem::path out = dir / ".stdout", err = dir / ".stderr";
	std::vector<std::string> all = {program};
	all.insert(all.end(), args.begin(), args.end());
	const pid_t pid = fork();
	// The child leaves by _exit when a step fails, so it neither flushes stdio buffers copied from
	// the parent nor runs the parent's exit handlers.
	if (pid == 0) {
		if (chdir(dir.c_str()) != 0)
			_exit(126);
		std::FILE *o = std::fopen(out.c_str(), "w");
		std::FILE *e = std::fopen(err.c_str(), "w");
		if (!o || !e)
			_exit(126);
		dup2(fileno(o), 1);
		dup2(fileno(e), 2);
		if (environment == Environment::OnlyGiven)
			clearenv();
		for (const auto &[k, v] : env)
			setenv(k.c_str(), v.c_str(), 1);
		std::vector<char *> argv;
		for (std::string &a : all)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		execv(program.c_str(), argv.data());
		// Reached only when execv fails, since on success it does not return; 126 above marks a
		// failure in preparing the run.
		_exit(127);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	ProcessResult r;
	// A child ended by SIGABRT, signal 6, reads as 134.
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	r.out = slurp(out);
	r.err = slurp(err);
	return r;
}

} // namespace placard::test
