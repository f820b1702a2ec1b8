// peak_memory OUT PROGRAM ARGS...: runs PROGRAM and writes the most memory
// it held (its peak resident set, KiB) to the file OUT; exits as PROGRAM
// did. A process forked from a large one (a test under Valgrind) carries
// the large one's peak into its own; forked from this small program, the
// figure is the program's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv)
{
	if (argc < 3) {
		std::fprintf(stderr, "usage: peak_memory OUT PROGRAM ARGS...\n");
		return 2;
	}
	const pid_t pid = fork();
	if (pid == 0) {
		execv(argv[2], argv + 2);
		_exit(127);
	}
	int status = 0;
	struct rusage usage {};
	if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
		return 126;
	std::FILE *out = std::fopen(argv[1], "w");
	if (!out)
		return 126;
	std::fprintf(out, "%ld\n", usage.ru_maxrss);
	std::fclose(out);
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
