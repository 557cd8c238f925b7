#pragma once

#include "ChildWin.h"
#include "Main.h"
#include "MessageBoxes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

/** A message box that would have been shown. */
struct TShownBox {
    TBoxKind Kind;
    QString Text;
    QString Caption;
};

/**
 * A main window started on a settings file of its own in a temporary folder (the current folder
 * while the test runs), message boxes answered from a queue and recorded, and the open and save
 * dialogs replaced by OpenName and ChosenName.
 */
class MainShell : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Makes and shows the main window with these [General] settings lines and arguments. */
    TMindtesMainForm* Start(const QStringList& args, const QString& general = QString());

    /** Writes a file in the temporary folder; returns its path. */
    QString WriteFile(const QString& name, const QByteArray& bytes);
    /** A document file of count text cards (IDs 0.., texts "frag 0"..), titled when title is not empty. */
    QString WriteDoc(const QString& name, const QString& title, int count);
    static QByteArray ReadBytes(const QString& path);
    /** Runs a command as a menu would: its enabling is brought up to date, then it runs when enabled. */
    void Trigger(const char* action);
    /** Lets posted events and deferred deletions run. */
    static void Settle();

    QStringList Captions() const;
    QStringList FileNames() const;
    QStringList Questions() const;
    QStringList ErrorTexts() const;

    QTemporaryDir Dir;
    TMindtesMainForm* Form = nullptr;
    QList<int> Answers;           // answers to questions; No / Cancel when empty
    std::vector<TShownBox> Boxes;
    QString OpenName;             // what the open dialog returns
    QString ChosenName;           // what the save dialog returns
    QStringList Proposed;         // the names the save dialog was given

private:
    QString mOldCurrent;
};
