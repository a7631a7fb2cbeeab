// Times two commands run one after the other, so both see the same machine load.
//
//   alternate_runs RUNS [--stdout FILE] COMMAND... [--and [--stdout FILE] COMMAND...]
//
// Each command is started RUNS times, alternating, after one untimed run of each that brings
// its files into the page cache. A run is timed from just before posix_spawn to the end of
// waitpid: the program's whole life, without a shell's own start or fork in it. A program
// named without a folder is looked up in PATH once, before the runs. Standard output
// goes to FILE (created or emptied for each run) or /dev/null, standard error to /dev/null.
// Prints one line per command: the median wall time in microseconds, or "failed" when a run
// could not start or was killed by a signal.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Command
{
    std::string program; // the path started, looked up in PATH once, before any run
    std::string stdoutPath = "/dev/null";
    std::vector<char *> argv; // ends with nullptr
    std::vector<long long> micros;
    bool failed = false;
};

// Parses "[--stdout FILE] COMMAND..." from args[from, to).
bool ParseCommand(char **args, int from, int to, Command &command)
{
    if (to - from >= 2 && std::string_view(args[from]) == "--stdout") {
        command.stdoutPath = args[from + 1];
        from += 2;
    }
    if (from >= to)
        return false;
    command.argv.assign(args + from, args + to);
    command.argv.push_back(nullptr);
    command.program = command.argv[0];
    // Looked up here so that no timed run spends its start searching PATH.
    if (command.program.find('/') == std::string::npos) {
        const char *path = std::getenv("PATH");
        std::string_view folders = path ? path : "/usr/bin:/bin";
        while (!folders.empty()) {
            const std::size_t colon = folders.find(':');
            const std::string candidate =
                std::string(folders.substr(0, colon)) + "/" + command.program;
            if (::access(candidate.c_str(), X_OK) == 0) {
                command.program = candidate;
                break;
            }
            folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
        }
    }
    return true;
}

// One run's wall time in microseconds, or -1 when it failed to start or was killed.
long long RunOnce(const Command &command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 1, command.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, command.program.c_str(), &actions, nullptr, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(
            stderr, "alternate_runs: cannot start %s: %s\n", command.argv[0], std::strerror(error));
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    const auto end = std::chrono::steady_clock::now();
    if (WIFSIGNALED(status))
        return -1;
    return std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();
}

long long Median(std::vector<long long> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const char *usage = "usage: alternate_runs RUNS [--stdout FILE] COMMAND... [--and [--stdout "
                        "FILE] COMMAND...]\n";
    if (argc < 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    char *end = nullptr;
    const long runs = std::strtol(argv[1], &end, 10);
    int separator = 2;
    while (separator < argc && std::string_view(argv[separator]) != "--and")
        ++separator;
    std::vector<Command> commands(separator == argc ? 1 : 2);
    if (*end != '\0' || runs < 1 || !ParseCommand(argv, 2, separator, commands[0])
        || (commands.size() == 2 && !ParseCommand(argv, separator + 1, argc, commands[1]))) {
        std::fputs(usage, stderr);
        return 2;
    }

    for (Command &command : commands)
        command.failed = RunOnce(command) < 0;
    for (long run = 0; run < runs; ++run) {
        for (Command &command : commands) {
            const long long micros = RunOnce(command);
            if (micros < 0)
                command.failed = true;
            else
                command.micros.push_back(micros);
        }
    }
    for (const Command &command : commands) {
        if (command.failed)
            std::puts("failed");
        else
            std::printf("%lld\n", Median(command.micros));
    }
    return 0;
}
