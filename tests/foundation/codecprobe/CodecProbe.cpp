// A small program that uses the imaging codec as Mindtessel2 does, run by the codec tests from
// folders of their choosing: where the codec module is looked for depends only on where the
// running program is. It runs its steps in order and prints one line for each, one line for each
// message box the steps showed, and how far the process's peak memory grew during the step.
//
//   codecprobe load <picture> | save <picture> ...
//   → "load ok <width>x<height>" or "load failed", "save ok" or "save failed",
//     "box <text of the box>" lines, then "grew <kilobytes>"
//
// Two more steps run a decoder child as the codec does, while the probe holds what the program
// holds (the single-instance lock taken on <lock file>, a socket):
//   child <lock file> → "child keeps none", or "child keeps" and the probe's descriptors it holds
//   hang <lock file>  → "decoding <child's process id>" from a child that then decodes for minutes
//
// And one step puts an account database of its own in the system's place for the steps after it:
//   groups private | shared → every group is the user's private group ("mt-me", no other member),
//                             or one the user shares with another ("mt-staff")

#include "MessageBoxes.h"
#include "TBitmap.h"
#include "Usr_wic.h"
#include "Usr_wic_p.h"
#include "TestAccounts.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// A test runs the probe without /proc. The sanitizer runtime reads ASAN_OPTIONS from
// /proc/self/environ, so there the tests' options are lost and leak checking comes back on; and
// without /proc it cannot look at the threads and ends the process with a fatal error at exit.
// Compiled in, leak checking stays off wherever the probe runs (unused without the sanitizer).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

/**
 * The peak resident memory of this program's own image, in kilobytes. Not getrusage's, which
 * keeps the peak of the process that started this program.
 */
long PeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void Print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

/** What an open descriptor refers to: its file's device and inode. */
using TFileIdentity = std::pair<dev_t, ino_t>;

/**
 * The descriptors this process holds besides the standard ones, with what each refers to (the
 * numbers alone would not do: a child may give a number of the program's to a file of its own).
 * Plain C and C++: runs in a child too.
 */
std::map<int, TFileIdentity> OpenDescriptors()
{
    std::map<int, TFileIdentity> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return fds;
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name); // "." and ".." give 0
        struct stat info {};
        if (fd > STDERR_FILENO && fd != ::dirfd(dir) && ::fstat(fd, &info) == 0) fds[fd] = {info.st_dev, info.st_ino};
    }
    ::closedir(dir);
    return fds;
}

/** Takes what a running program holds, as it does: the lock on lockPath, and a socket. Kept to the end. */
void HoldProgramDescriptors(const QString& lockPath)
{
    const int lock = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) Print(QStringLiteral("lock failed"));
    if (::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) < 0) Print(QStringLiteral("socket failed"));
}

/** Which of the probe's own descriptors a decoder child holds. */
void ReportChildDescriptors()
{
    std::set<TFileIdentity> program;
    for (const auto& [fd, file] : OpenDescriptors()) program.insert(file);
    WicPrivate::TChildResult result;
    const bool ok = WicPrivate::RunDecoderInChild(
        [&program](WicPrivate::TChildResult& out) {
            std::string kept;
            for (const auto& [fd, file] : OpenDescriptors())
                if (program.count(file)) kept += ' ' + std::to_string(fd);
            out.Encoded = true;
            out.Data.assign(kept.begin(), kept.end());
            return true;
        },
        result);
    const QByteArray kept(reinterpret_cast<const char*>(result.Data.data()), qsizetype(result.Data.size()));
    Print(!ok ? QStringLiteral("child failed")
              : QStringLiteral("child keeps") + (kept.isEmpty() ? QStringLiteral(" none") : QString::fromLatin1(kept)));
}

/** A decoder child that tells its process id, then decodes for minutes: it outlives a probe ended meanwhile. */
void HangInChild()
{
    WicPrivate::TChildResult result;
    WicPrivate::RunDecoderInChild(
        [](WicPrivate::TChildResult&) {
            const std::string line = "decoding " + std::to_string(::getpid()) + '\n';
            if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) return false;
            // Bounded, so that a child left behind by a failing test ends by itself.
            for (int second = 0; second < 300; ++second) ::sleep(1);
            return false;
        },
        result);
    Print(QStringLiteral("hang ended"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetBoxResponder([](TBoxKind, const QString& text, const QString&) {
        Print(QStringLiteral("box ") + QString(text).replace(u'\n', u' '));
        return mrOk;
    });
    const QStringList args = app.arguments();
    std::unique_ptr<TAccountsOverride> accounts;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& path = args[i + 1];
        if (args[i] == QLatin1String("groups")) {
            accounts.reset(); // one override at a time
            const TGroupEntry every = path == QLatin1String("private") ? PrivateGroup() : SharedGroup();
            accounts = std::make_unique<TAccountsOverride>(FakeAccounts([every](gid_t) { return every; }));
            continue;
        }
        const long before = PeakKilobytes();
        if (args[i] == QLatin1String("child") || args[i] == QLatin1String("hang")) {
            HoldProgramDescriptors(path);
            if (args[i] == QLatin1String("child"))
                ReportChildDescriptors();
            else
                HangInChild();
            continue;
        }
        if (args[i] == QLatin1String("load")) {
            TBitmap picture;
            Print(LoadWicFile(path, picture, wpkFrame)
                      ? QStringLiteral("load ok %1x%2").arg(picture.Width()).arg(picture.Height())
                      : QStringLiteral("load failed"));
        } else {
            TBitmap picture;
            picture.SetSize(4, 3);
            picture.Image.fill(Qt::white);
            Print(SaveWicFile(path, picture, 90, 0, 0) ? QStringLiteral("save ok") : QStringLiteral("save failed"));
        }
        // Boxes wait for the operation to end, as they do in the program.
        QCoreApplication::processEvents();
        Print(QStringLiteral("grew %1").arg(PeakKilobytes() - before));
    }
    return 0;
}
