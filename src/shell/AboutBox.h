#pragma once
// The two commands that tell the user about the program: the about box and the read-me beside the
// program's folder.
class TZI2020Main;

namespace shell {

// AboutZV: shows the about box modally, dressed in the main window's colours, and frees it.
void AboutZVExecute(TZI2020Main& window);
// RedMe: opens "Readme GB.txt" in the parent of the program's folder with the desktop's opener; a missing
// file is reported with its full path.
void RedMeExecute(TZI2020Main& window);

} // namespace shell
