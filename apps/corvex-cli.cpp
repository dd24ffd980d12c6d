#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "common/InterfaceLanguage.h"
#include "shell/CommandLine.h"
#include "shell/ExitCleanup.h"

int main(int argc, char** argv) {
    // Before any thread starts: Ctrl-C or a kill removes the scratch and run folders in use.
    corvex::TExitCleanup::installSignalHandlers();
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return corvex::corvexCli(args, std::cout, std::cerr, ::isatty(2) != 0,
                             corvex::interfaceLanguageFromEnvironment());
}
