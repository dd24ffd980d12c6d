#include <cstdio>
#include <cstring>

namespace {

const char* kUsage =
    "usage: corvex-cli --help\n"
    "\n"
    "corvex-cli is the command-line front end of corvex, the corpus concordancer.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
