#pragma once

#include <QString>

namespace corvane::files {

// The program's own files hold who is signed in and what they prefer: no other account of the
// computer may read them. Folders are kept 0700 and files 0600, also when they were made
// earlier with wider modes.

// Creates the folder (parents as the system makes them) and makes it the owner's alone.
bool makePrivateFolder(const QString &path);
// Makes the file the owner's alone, creating it empty when it does not exist yet, so that
// nothing is ever written into it while others may read it.
bool makePrivateFile(const QString &path);
// Makes an existing folder and everything under it the owner's alone; an absent one is left
// absent.
bool makeTreePrivate(const QString &path);

} // namespace corvane::files
