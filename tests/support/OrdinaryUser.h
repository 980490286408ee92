#pragma once
// Files the program cannot read as the user it runs as. A test that runs as root cannot make a file
// unreadable by its mode (root reads every file): there the calling thread's file access is done as the
// ordinary user "nobody" (setfsuid) over a folder handed to that user, and a file of mode 0600 owned by
// root is then what a start with sudo leaves behind. A test that does not run as root needs neither: a
// file of mode 0000 is unreadable to it.
#include <QString>

namespace qytest {

// Hands folder and everything in it to that user (root only; true at once otherwise).
bool handToOrdinaryUser(const QString& folder);

// Acts as that user until the end of the scope (root only). Threads started meanwhile act as that user
// for good: the global thread pool's are ended with the scope; a test whose program starts others runs
// in a process of its own, as CTest runs every test.
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool m_root = false;
};

// Makes file unreadable to the program inside an AsOrdinaryUser scope: owned by root with mode 0600 when
// the test runs as root, mode 0000 otherwise. Call it outside the scope, after handToOrdinaryUser.
bool makeUnreadableToTheProgram(const QString& file);

} // namespace qytest
