#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTranslator;
class TSingleInstance;
#include <memory>
#include <vector>

/** Class names of the top-level windows made once after the main window, in creation order. */
extern const QStringList SecondaryFormClasses;

class TMindtesMainForm;

/**
 * Makes the windows of SecondaryFormClasses, in order, each once: hidden top-level windows whose
 * object name is the class name; the form variable MapViewer points to the overview map, which
 * serves mainForm (null: it stays empty). The caller owns them; the overview map is mainForm's
 * tool window, so it is destroyed before it. The fragment list window is not among them: the
 * main window makes it at its first need (EnsureFragGrid).
 */
std::vector<std::unique_ptr<QWidget>> CreateSecondaryForms(TMindtesMainForm* mainForm = nullptr);

/**
 * The platform plugin to ask Qt for, or "" to leave its own choice: "xcb" when an X11 display is
 * there (window positions and stay-on-top need it) and the user has not chosen a plugin.
 */
QByteArray PreferredPlatform(const QByteArray& chosen, const QByteArray& display);

/**
 * The command line handed to a running instance: the arguments joined by blanks, one that holds
 * a blank in double quotes; names are made absolute in currentDir (the running instance has its
 * own current folder), switches ("-..."), and arguments that are only blanks, stay as they are.
 */
QString HandOverCommandLine(const QStringList& args, const QString& currentDir);

/**
 * Loads Qt's own Japanese texts (qtbase_ja.qm from Qt's translations folder) into the application,
 * so that Qt's dialogs and standard buttons read as on a Japanese desktop. Returns the installed
 * translator, owned by the application; null when the file is missing (Qt's English texts stay).
 */
QTranslator* InstallQtTranslations();

/** Names the application "Mindtessel2", without a display name that would end every window title. */
void SetApplicationIdentity();

/**
 * Passes the hand-overs of a second start to the main window from the end of its first showing
 * on; those that come earlier (while a box about the settings file is open) wait until then.
 */
void ServeHandOvers(TSingleInstance& instance, TMindtesMainForm& form);

/**
 * The program: hands the command line to a running instance and returns -1 (2 when it did not
 * reach it, 1 when no safe place for the channel exists), or runs as the first instance until the
 * main window closes and returns 0.
 */
int AppEntry(int argc, char** argv);
