#pragma once
// The save commands of the game program, each run on its own, without the game:
//   --export FILE   the player's record as one text (to standard output for "-")
//   --import FILE   replaces the record with an export text, after checking all of it and backing
//                   up the store as it stood; a text that does not check out changes nothing
//   --restore [N]   lists the store's backups, newest first, or puts backup N in the store's place
//                   (the store as it stood is backed up first)
// Each returns the program's exit code and says what it did on standard output, or why not on
// standard error.

#include "app/Options.h"

namespace quorbital {

int RunExport(const Options& options);
int RunImport(const Options& options);
int RunRestore(const Options& options);

}  // namespace quorbital
