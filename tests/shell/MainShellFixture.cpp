/*
 * Runs each shell test in a temporary folder that is made the current folder, with message boxes,
 * the open dialog and the save dialog replaced by lambdas that read replies from the fixture's
 * fields and record what was shown. SetUp installs these hooks. TearDown deletes any form still
 * up, then clears each hook, including the read-fault hook a test may have set, and restores the
 * previous current folder. Start writes a settings file, builds the main window on it and settles
 * events. The list helpers read back window captions, document file names and the texts of
 * recorded boxes.
 */
#include "MainShellFixture.h"

#include "DocFileIO.h"
#include "Fragset.h"
#include "IdleUpdater.h"

using namespace Qt::StringLiterals;

void MainShell::SetUp()
{
    ASSERT_TRUE(Dir.isValid());
    mOldCurrent = QDir::currentPath();
    QDir::setCurrent(Dir.path());
    // Every box is recorded. A box that is not a question returns mrOk. A question takes the next
    // queued answer. With the queue empty, a Yes/No box gets No and a Yes/No/Cancel box gets
    // Cancel.
    SetBoxResponder([this](TBoxKind kind, const QString& text, const QString& caption) {
        Boxes.push_back({kind, text, caption});
        if (kind != TBoxKind::YesNo && kind != TBoxKind::YesNoCancel) return mrOk;
        if (!Answers.isEmpty()) return Answers.takeFirst();
        return kind == TBoxKind::YesNo ? mrNo : mrCancel;
    });
    TMindtesMainForm::SetOpenNameChooser([this](QWidget*) { return OpenName; });
    TMDIChild::SetSaveNameChooser([this](QWidget*, const QString& proposed) {
        Proposed.append(proposed);
        return ChosenName;
    });
}

void MainShell::TearDown()
{
    delete Form;
    Form = nullptr;
    SetReadFaultHook({});
    TMDIChild::SetSaveNameChooser({});
    TMindtesMainForm::SetOpenNameChooser({});
    SetBoxResponder({});
    QDir::setCurrent(mOldCurrent);
}

TMindtesMainForm* MainShell::Start(const QStringList& args, const QString& general)
{
    // The settings file is always Mindtes.INI in the temporary folder, passed with -I ahead of the
    // test's own arguments; general supplies the lines under [General].
    const QString ini = WriteFile(u"Mindtes.INI"_s, (u"[General]\r\n"_s + general).toUtf8());
    Form = new TMindtesMainForm(QStringList{u"-I"_s + ini} + args);
    Form->show();
    Settle();
    return Form;
}

QString MainShell::WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(Dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

QString MainShell::WriteDoc(const QString& name, const QString& title, int count)
{
    // MaxID is the highest ID written, count-1. For count 2, the cards get IDs 0 and 1 at XP 20
    // and 100, both at YP 40.
    QString text = u"[General]\r\nMaxID=%1\r\n\r\n[Fragment]\r\n"_s.arg(count - 1);
    for (int i = 0; i < count; ++i)
        text += u">TXT\r\nID=%1\r\nTX=\"frag %1\"\r\nGP=0\r\nXP=%2\r\nYP=40\r\nWD=4\r\nHI=1\r\n<\r\n\r\n"_s.arg(i).arg(20 + 80 * i);
    if (!title.isEmpty()) text += u"[Option]\r\nDataTitle=\""_s + title + u"\"\r\n"_s;
    // With its byte-order mark, as the program writes it; without one it would be read as CP932.
    return WriteFile(name, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

QByteArray MainShell::ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void MainShell::Trigger(const char* action)
{
    // The idle update runs first, so the action's enabled state matches the current document
    // before it is triggered.
    Form->IdleUpdater->RunNow();
    Form->Action(QLatin1String(action))->trigger();
}

void MainShell::Settle()
{
    // Several passes let events posted by earlier handlers run too. Deferred deletions are then
    // sent, so objects scheduled with deleteLater are destroyed before the test checks.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList MainShell::Captions() const
{
    QStringList list;
    for (TMDIChild* w : Form->DocWindows()) list.append(w->Caption());
    return list;
}

QStringList MainShell::FileNames() const
{
    QStringList list;
    for (TMDIChild* w : Form->DocWindows()) list.append(w->FragSet->FileName);
    return list;
}

QStringList MainShell::Questions() const
{
    QStringList list;
    for (const TShownBox& b : Boxes)
        if (b.Kind == TBoxKind::YesNoCancel || b.Kind == TBoxKind::YesNo) list.append(b.Text);
    return list;
}

QStringList MainShell::ErrorTexts() const
{
    QStringList list;
    for (const TShownBox& b : Boxes)
        if (b.Kind == TBoxKind::Error) list.append(b.Text);
    return list;
}
