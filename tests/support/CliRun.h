#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/InterfaceLanguage.h"
#include "shell/CommandLine.h"
#include "support/TempDir.h"

namespace corvex::test {

// What one run of the command line gave: its exit status and what it wrote.
struct TRun {
    int status = 0;
    std::string out, err;
};

// Runs the command line in this process with `args` and "--home HOME" appended, its errors going
// to no terminal; `environment` is the language the environment names (none by default).
inline TRun cli(const TTempDir& home, std::vector<std::string> args,
                std::optional<TInterfaceLanguage> environment = std::nullopt) {
    args.push_back("--home");
    args.push_back(home.path().string());
    std::ostringstream out, err;
    TRun r;
    r.status = corvexCli(args, out, err, false, environment);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace corvex::test
