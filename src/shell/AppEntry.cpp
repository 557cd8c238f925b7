#include "AppEntry.h"

#include "FontConfigPreload.h"
#include "Guard.h"
#include "Main.h"
#include "MapView.h"
#include "MessageBoxes.h"
#include "SingleInstanceStart.h"
#include "TFont.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

// The property dialog lives with the main window, which makes it once the first screen stands;
// the find dialog, the search window and the options dialog are made when first asked for, and so
// is the fragment list window (EnsureFragGrid: at the first showing when it was shown at the last
// exit). The overview map is a tool window of the main window (the main window is its parent, so
// it must be destroyed before it).
const QStringList SecondaryFormClasses{
    QStringLiteral("TMapViewer"),
};

std::vector<std::unique_ptr<QWidget>> CreateSecondaryForms(TMindtesMainForm* mainForm)
{
    std::vector<std::unique_ptr<QWidget>> forms;
    for (const QString& name : SecondaryFormClasses) {
        std::unique_ptr<QWidget> form;
        if (name == QLatin1String("TMapViewer")) {
            auto map = std::make_unique<TMapViewer>(mainForm, mainForm);
            MapViewer = map.get();
            form = std::move(map);
        }
        Q_ASSERT(form);
        if (form) forms.push_back(std::move(form));
    }
    return forms;
}

QByteArray PreferredPlatform(const QByteArray& chosen, const QByteArray& display)
{
    if (!chosen.isEmpty() || display.isEmpty()) return QByteArray();
    return QByteArrayLiteral("xcb");
}

QString HandOverCommandLine(const QStringList& args, const QString& currentDir)
{
    const QDir dir(currentDir);
    QStringList parts;
    for (const QString& arg : args) {
        QString part = arg;
        if (!arg.startsWith(QLatin1Char('-')) && !arg.trimmed().isEmpty()) part = QDir::cleanPath(dir.absoluteFilePath(arg));
        if (part.contains(QLatin1Char(' ')) || part.isEmpty()) part = QLatin1Char('"') + part + QLatin1Char('"');
        parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

namespace {

/**
 * Qt 6 moved the file type names of its file dialog ("Folder", "Drive") to a class whose texts
 * Qt's Japanese catalogue does not have yet; they are taken from the file dialog's own entries.
 */
class TFileTypeTranslator : public QTranslator {
public:
    TFileTypeTranslator(const QTranslator& catalogue, QObject* parent) : QTranslator(parent), mCatalogue(catalogue) {}
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        return mCatalogue.translate("QFileDialog", source, disambiguation, n);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& mCatalogue;
};

} // namespace

QTranslator* InstallQtTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    // Owned by the catalogue, so that removing and deleting the catalogue takes it along.
    QCoreApplication::installTranslator(new TFileTypeTranslator(*translator, translator));
    return translator;
}

void SetApplicationIdentity()
{
    // The application's name only: a display name would be added by the window system to every
    // title ("確認 — Mindtessel2"), where each window already says what it is.
    QApplication::setApplicationName(QStringLiteral("Mindtessel2"));
}

void ServeHandOvers(TSingleInstance& instance, TMindtesMainForm& form)
{
    // The start-up documents come first; the handed-over ones then open over them.
    QObject::connect(
        &form, &TMindtesMainForm::FirstShowingEnded, &instance,
        [&instance, window = &form] {
            instance.SetReceiver([window](const QString& commandLine) {
                RunGuarded([&] { window->WMCopyData(commandLine); });
            });
        },
        Qt::SingleShotConnection);
}

namespace {

/**
 * Whether the windows and the application object must be taken down one by one at the end. Once
 * every window has closed and the settings are written, what is left is memory, windows and
 * connections that the system frees at once, and freeing them one by one costs more than the
 * rest of the shut-down. Only a clipboard or selection the program still owns needs the
 * application object's teardown: that is where it is handed to the desktop's clipboard manager,
 * for the user to paste after the program has gone.
 */
bool NeedsOrderlyTeardown()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard->ownsClipboard() || clipboard->ownsSelection();
}

} // namespace

int AppEntry(int argc, char** argv)
{
    const QByteArray platform = PreferredPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);

    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    TInstanceStart start = StartSingleInstance(TSessionEnvironment::Current(), HandOverCommandLine(args, QDir::currentPath()));
    if (start.Outcome != EInstanceStart::First) {
        if (!start.Message.isEmpty()) {
            // The box's own button reads in Japanese as every other box's does.
            InstallQtTranslations();
            WarningBox(start.Message, QStringLiteral("Mindtessel2"));
        }
        return ExitCodeWithoutRunning(start.Outcome);
    }
    std::unique_ptr<TSingleInstance> lock = std::move(start.Instance);
    // The font system reads the environment, so its thread starts only once the environment is
    // final: after the platform is chosen and after QApplication has taken DESKTOP_STARTUP_ID out.
    // A start that only hands its files over needs no fonts loaded ahead.
    const TFontConfigPreload fontConfig;

    SetApplicationIdentity();
    InstallQtTranslations();
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterFontSubstitutions();

    std::unique_ptr<TMindtesMainForm> mainForm;
    std::vector<std::unique_ptr<QWidget>> forms;
    RunGuarded([&] {
        mainForm = std::make_unique<TMindtesMainForm>(args);
        forms = CreateSecondaryForms(mainForm.get());
        ServeHandOvers(*lock, *mainForm);
        mainForm->show();
        QApplication::exec();
    });
    // The name is given up first, so that a start from now on becomes the first instance.
    lock.reset();
    if (!NeedsOrderlyTeardown()) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    forms.clear();
    mainForm.reset();
    return 0;
}
