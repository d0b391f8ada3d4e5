// Pictures are written into the working folder. A program started where the
// user may not write (an installed program started from its own folder under
// Program Files) could never keep one: the operator is told so at start-up.
#pragma once

#include <QString>

// Empty when a file can be made in the working folder; otherwise the notice
// for the operator, naming the folder.
QString unwritableWorkingFolderNotice();
