#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "common/InterfaceLanguage.h"
#include "shell/CommandLine.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return corvex::corvexCli(args, std::cout, std::cerr, ::isatty(2) != 0,
                             corvex::interfaceLanguageFromEnvironment());
}
