// tarnwick-cli COMMAND ...
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/fd_output.h"

int main(int argc, char *argv[])
{
    // Standard output through a buffer that keeps the reason of a failed write.
    tarnwick::cli::FdOutputBuffer stdoutBuffer(1);
    std::ostream out(&stdoutBuffer);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = tarnwick::cli::Run(args, out, std::cerr);
    out.flush();
    if (!stdoutBuffer.failure().empty()) {
        std::cerr << "tarnwick-cli: cannot write standard output: " << stdoutBuffer.failure()
                  << "\n";
        return tarnwick::cli::kExitUsage;
    }
    return status;
}
