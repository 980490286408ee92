#pragma once
// The real main window in a temporary program folder holding the shipped data, with every box and dialog
// scripted so that nothing waits for a person, and note windows opened the way the note trees do it.
#include "support/ProgramFolder.h"

#include "shell/TZI2020Main.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class TTXT1;

namespace shtest {

struct Box {
    int kind; // storage::DialogKind
    QString caption;
    QString text;
    QString proposed;
};

class ShellFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the main window. Unless keepIdle, the start-up idle handler is taken out of the slot, so
    // that no note opens by itself.
    TZI2020Main& open(bool keepIdle = false);
    // Lets the event loop wait once (one idle moment, posted events and deferred deletes handled).
    static void idle(int ms = 30);

    // A note window, opened like the note trees' opener does it.
    TTXT1* openNote(const QString& title, const QString& noteId, const QByteArray& page = {});
    // The page of a note window as the browser gives it back.
    static QString pageOf(TTXT1* note);
    static QString bodyTextOf(TTXT1* note);

    QString setting(const char* section, const char* key) const;
    QString file(const QString& relative) const { return folder.file(relative); }
    template <class T>
    T* part(const char* name) const { return window->findChild<T*>(QLatin1String(name)); }

    // Boxes shown, in order; yes/no boxes take the queued answers (then No); input boxes the queued
    // texts (then cancel).
    QList<Box> boxes;
    QList<bool> yesNo;
    QStringList texts;
    // Exception boxes.
    QStringList errors;
    // Editor dialogs: queued colours and files (cancelled when none are left); the last file request.
    QList<std::optional<int>> colours;
    QStringList files;
    QString lastFileTitle;
    QString lastFileFolder;
    QString lastFileFilter;

    qytest::ProgramFolder folder;
    std::unique_ptr<TZI2020Main> window;
};

} // namespace shtest
