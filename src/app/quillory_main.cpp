// The note-book program.
#include "shell/Entry.h"

int main(int argc, char** argv)
{
    return shell::runNoteBook(argc, argv);
}
