#pragma once

#include <filesystem>

namespace corvex {

// What this process removes when SIGINT, SIGTERM or SIGHUP ends it: the scratch folders of the
// document commands and its run folder with the owner record. A process killed harder leaves
// them with their owner records, and the next command removes them (TScratchFolder,
// TRunFolder::removeAbandoned).
//
//   TExitCleanup::installSignalHandlers();   // first thing in main()
//   TExitCleanup::add(folder);               // while the folder lives
//   TExitCleanup::forget(folder);            // once it is gone
class TExitCleanup {
  public:
    // Registers a folder or file, removed with everything in it when a signal ends the process.
    static void add(const std::filesystem::path& path);
    static void forget(const std::filesystem::path& path);

    // On SIGINT, SIGTERM or SIGHUP: a thread of its own removes what is registered (the work
    // goes on meanwhile; its error messages are silenced, and it cannot end the process before
    // the removal is done), then the process ends by the signal, as it would have without the
    // handler. Installed once; later calls do nothing.
    static void installSignalHandlers();

    // The removal a signal runs, without ending the process (tests).
    static void removeAllNow();
};

}  // namespace corvex
