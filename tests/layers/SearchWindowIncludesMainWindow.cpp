// Must not build: the search's windows may not use the main window above them.
#include "search/ui/MDISearchPanel.h"
#include "shell/ui/MainForm.h"

int searchWindowProbe() {
    return 0;
}
