#pragma once

namespace corvane::host {

// The folders the program writes into (its storage, caches and configuration) become the
// user's alone at start, also when an earlier run or version left them readable by others.
void keepAppFoldersPrivate();

} // namespace corvane::host
