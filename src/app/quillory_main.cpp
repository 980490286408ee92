// The note-book program.
#include "platform/desktop/ChineseDesktop.h"
#include "shell/Entry.h"

int main(int argc, char** argv)
{
    // The desktop is set up first; runNoteBook's result is the program's exit code.
    platform::setUpChineseDesktop();
    return shell::runNoteBook(argc, argv);
}
