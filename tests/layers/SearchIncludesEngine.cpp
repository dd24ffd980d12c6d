// Builds: the search may use the engine below it.
#include "engine/LingScan.h"
#include "search/SearchDriver.h"

int searchProbe() {
    return 0;
}
