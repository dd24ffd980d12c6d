// Must not build: the search may not use the shell above it.
#include "search/SearchDriver.h"
#include "shell/Settings.h"

int searchProbe() {
    return 0;
}
