#include "PrinterProbe.h"

#include "Envdata.h"
#include "MainShellFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

/** A printer listing that hangs, as one waiting for a print server does, until released. */
struct THangingListing {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Entered = false, Released = false, Finished = false, GaveUp = false;

    bool Wait()
    {
        std::unique_lock lock(Lock);
        Entered = true;
        Changed.notify_all();
        // Bounded only so that a probe that waits for its thread ends the test at all.
        GaveUp = !Changed.wait_for(lock, std::chrono::seconds(60), [this] { return Released; });
        Finished = true;
        Changed.notify_all();
        return true;
    }
    void Release()
    {
        std::lock_guard lock(Lock);
        Released = true;
        Changed.notify_all();
    }
    bool WaitFor(bool THangingListing::*flag)
    {
        std::unique_lock lock(Lock);
        return Changed.wait_for(lock, std::chrono::seconds(120), [&] { return this->*flag; });
    }
};

/** How often the question was asked, and on which threads. */
struct TAsked {
    std::mutex Lock;
    std::vector<std::thread::id> Threads;
    bool Answer = true;

    bool Ask()
    {
        std::lock_guard lock(Lock);
        Threads.push_back(std::this_thread::get_id());
        return Answer;
    }
    std::vector<std::thread::id> Seen()
    {
        std::lock_guard lock(Lock);
        return Threads;
    }
};

/**
 * Asks CUPS for a password on this thread, as a print queue does, and answers every dialog that
 * shows with Cancel: the number of Qt's password dialogs it asked in (one when Qt loaded its print
 * support on this thread, none when the question went to a terminal); -1 without CUPS.
 */
int PasswordDialogsOfThisThread()
{
    // The print system Qt loaded; only looked up, never loaded here.
    void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!cups) return -1;
    using TGetPassword = const char* (*)(const char* prompt, void* http, const char* method, const char* resource);
    const auto getPassword = reinterpret_cast<TGetPassword>(dlsym(cups, "cupsGetPassword2"));
    if (!getPassword) {
        dlclose(cups);
        return -1;
    }
    int dialogsSeen = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(window);
            if (!dialog || !dialog->isVisible()) continue;
            ++dialogsSeen;
            dialog->reject();
        }
    });
    closer.start(10);
    const char* password = getPassword("Password?", nullptr, "POST", "/printers/probe");
    closer.stop();
    dlclose(cups);
    EXPECT_EQ(password, nullptr);
    return dialogsSeen;
}

template <class T> bool ReadAt(const QByteArray& bytes, quint64 offset, T& out)
{
    if (offset > quint64(bytes.size()) || quint64(bytes.size()) - offset < sizeof(T)) return false;
    // GCC's optimiser takes the one-byte buffer of an empty QByteArray for a possible source here;
    // the check above rules it out.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
    std::memcpy(&out, bytes.constData() + offset, sizeof(T));
#pragma GCC diagnostic pop
    return true;
}

QByteArray StringAt(const QByteArray& bytes, const Elf64_Shdr& table, quint64 index)
{
    const quint64 start = table.sh_offset + index;
    if (index >= table.sh_size || start >= quint64(bytes.size())) return {};
    const char* text = bytes.constData() + start;
    return QByteArray(text, qstrnlen(text, uint(std::min<quint64>(table.sh_size - index, quint64(bytes.size()) - start))));
}

/**
 * The symbols a 64-bit ELF program takes from its libraries under the given symbol version, bound
 * when it starts or at their first call; a library without them ends the program there.
 */
QList<QByteArray> ImportsOfVersion(const QByteArray& elf, const QByteArray& version)
{
    Elf64_Ehdr header;
    if (!ReadAt(elf, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return {};
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i)
        if (!ReadAt(elf, header.e_shoff + i * sizeof(Elf64_Shdr), sections[i])) return {};
    const Elf64_Shdr *symbols = nullptr, *versions = nullptr, *needed = nullptr;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_link >= sections.size()) continue;
        if (section.sh_type == SHT_DYNSYM) symbols = &section;
        if (section.sh_type == SHT_GNU_versym) versions = &section;
        if (section.sh_type == SHT_GNU_verneed) needed = &section;
    }
    if (!symbols || !versions || !needed) return {};
    // The indexes under which the version is needed.
    std::set<Elf64_Half> wanted;
    quint64 next = needed->sh_offset;
    for (Elf64_Word n = 0; n < needed->sh_info; ++n) {
        Elf64_Verneed need;
        if (!ReadAt(elf, next, need)) return {};
        quint64 aux = next + need.vn_aux;
        for (Elf64_Half a = 0; a < need.vn_cnt; ++a) {
            Elf64_Vernaux entry;
            if (!ReadAt(elf, aux, entry)) return {};
            if (StringAt(elf, sections[needed->sh_link], entry.vna_name) == version) wanted.insert(entry.vna_other);
            aux += entry.vna_next;
        }
        next += need.vn_next;
    }
    QList<QByteArray> imports;
    for (quint64 i = 0; i < symbols->sh_size / sizeof(Elf64_Sym); ++i) {
        Elf64_Sym symbol;
        Elf64_Half index = 0;
        if (!ReadAt(elf, symbols->sh_offset + i * sizeof(Elf64_Sym), symbol) ||
            !ReadAt(elf, versions->sh_offset + i * sizeof(Elf64_Half), index))
            return {};
        if (symbol.st_shndx == SHN_UNDEF && wanted.count(index & 0x7FFF))
            imports << StringAt(elf, sections[symbols->sh_link], symbol.st_name);
    }
    return imports;
}

} // namespace

// A Qt built without its private functions (or with other ones) still starts the program: no
// function of Qt's private API is bound when the program starts or first calls it. This test
// program links the same printing code as the program.
TEST(PrinterProbe, NoFunctionOfQtsPrivateApiIsBound)
{
    QFile self(u"/proc/self/exe"_s);
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray elf = self.readAll();
    if (ImportsOfVersion(elf, "Qt_6").isEmpty()) GTEST_SKIP() << "not a program with versioned Qt 6 symbols";
    EXPECT_EQ(ImportsOfVersion(elf, "Qt_6_PRIVATE_API").join(' ').toStdString(), "");
}

// With Qt's loader the support is loaded at Start on the interface thread and the printers are
// listed on another; without it nothing is listed beforehand, printing is offered, and printing's
// first use (on the interface thread, once it has loaded the support) asks once.
TEST(PrinterProbe, AsksOnItsThreadWithQtsLoaderAndAtFirstUseWithout)
{
    struct Case {
        const char* name;
        bool loader;
        bool printer;
    } cases[] = {
        {"loader, a printer", true, true},
        {"loader, no printer", true, false},
        {"no loader, a printer", false, true},
        {"no loader, no printer", false, false},
    };
    const std::thread::id ui = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto asked = std::make_shared<TAsked>();
        asked->Answer = c.printer;
        std::vector<std::thread::id> loadedOn;
        QList<bool> answers;
        TPrinterProbe probe([&](bool hasPrinter) { answers.append(hasPrinter); }, nullptr, [asked] { return asked->Ask(); },
                            [&]() -> TPrinterProbe::TSupportLoader {
                                if (!c.loader) return {};
                                return [&] { loadedOn.push_back(std::this_thread::get_id()); };
                            });
        probe.Start();
        if (c.loader) {
            EXPECT_EQ(loadedOn, std::vector<std::thread::id>{ui});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 120000));
            ASSERT_EQ(asked->Seen().size(), 1u);
            EXPECT_NE(asked->Seen().front(), ui);
            EXPECT_EQ(answers, QList<bool>{c.printer});
            // Printing was offered only after a yes; it asks nothing more.
            EXPECT_TRUE(probe.ConfirmAtFirstUse());
            EXPECT_EQ(asked->Seen().size(), 1u);
            continue;
        }
        EXPECT_EQ(answers, QList<bool>{true});
        QTest::qWait(300); // a thread that asked would have answered by polling
        EXPECT_TRUE(asked->Seen().empty());
        EXPECT_EQ(answers, QList<bool>{true});
        EXPECT_EQ(probe.ConfirmAtFirstUse(), c.printer);
        EXPECT_EQ(probe.ConfirmAtFirstUse(), c.printer);
        EXPECT_EQ(asked->Seen(), std::vector<std::thread::id>{ui});
        EXPECT_EQ(answers, (QList<bool>{true, c.printer}));
    }
}

// The real lookup finds Qt's loader in the Qt this program runs with.
TEST(PrinterProbe, FindsQtsLoaderInThisQt)
{
    EXPECT_TRUE(FindQtSupportLoader());
}

// The answer comes once, on the interface thread, and says what the print system says.
TEST(PrinterProbe, AnswersOnceWhatThePrintSystemSays)
{
    QList<bool> answers;
    TPrinterProbe probe([&](bool hasPrinter) { answers.append(hasPrinter); }, nullptr);
    EXPECT_TRUE(answers.isEmpty()); // nothing is asked before Start
    probe.Start();
    probe.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 120000));
    QCoreApplication::processEvents();
    QTest::qWait(300); // further polls, had the timer been left running
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.front(), !QPrinterInfo::availablePrinterNames().isEmpty());
}

// Neither destroying the probe nor ending the program waits for a listing that hangs; what the
// listing finds afterwards is dropped.
TEST(PrinterProbe, NothingWaitsForAListingThatHangs)
{
    auto listing = std::make_shared<THangingListing>();
    int answers = 0;
    {
        TPrinterProbe probe([&](bool) { ++answers; }, nullptr, [listing] { return listing->Wait(); });
        probe.Start();
        ASSERT_TRUE(listing->WaitFor(&THangingListing::Entered));
    }
    listing->Release();
    ASSERT_TRUE(listing->WaitFor(&THangingListing::Finished));
    EXPECT_FALSE(listing->GaveUp) << "the probe's end waited for its listing";
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

// After the probe has listed the printers on its thread, a password the print system asks for on
// the interface thread is asked in Qt's dialog, not on a terminal (or not at all).
TEST(PrinterProbe, ThePasswordQuestionOfTheInterfaceThreadIsQtsDialog)
{
    bool answered = false;
    TPrinterProbe probe([&](bool) { answered = true; }, nullptr);
    probe.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 120000));
    const int dialogs = PasswordDialogsOfThisThread();
    if (dialogs < 0) GTEST_SKIP() << "Qt's print support does not use CUPS here";
    EXPECT_EQ(dialogs, 1);
}

/** The main window on a Qt without the loader of its print support. */
class PrintingWithoutQtsLoader : public MainShell {
protected:
    void SetUp() override
    {
        MainShell::SetUp();
        TPrinterProbe::SetDefaults([asked = Asked] { return asked->Ask(); }, [] { return TPrinterProbe::TSupportLoader(); });
        TMindtesMainForm::SetPrintDialogRunner([this](QWidget*, QPrinter& printer) {
            ++Dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(Pdf);
            return true;
        });
    }
    void TearDown() override
    {
        MainShell::TearDown();
        TPrinterProbe::SetDefaults({}, {});
        TMindtesMainForm::SetPrintDialogRunner({});
    }

    std::shared_ptr<TAsked> Asked = std::make_shared<TAsked>();
    int Dialogs = 0;
    QString Pdf;
};

// The program prints; the printers are listed only once printing has loaded its support, on the
// interface thread, and without a printer printing does nothing and is offered no more.
TEST_F(PrintingWithoutQtsLoader, PrintingLoadsItsSupportAtFirstUseOnTheInterfaceThread)
{
    for (const bool printer : {true, false}) {
        SCOPED_TRACE(printer);
        Asked->Answer = printer;
        Dialogs = 0;
        Boxes.clear();
        Pdf = Dir.filePath(printer ? u"printed.pdf"_s : u"none.pdf"_s);
        const QString doc = WriteDoc(printer ? u"a.MTD"_s : u"b.MTD"_s, u"印刷"_s, 3);
        Start({doc});
        // Printing is offered once the window stands; nothing has been asked.
        ASSERT_TRUE(QTest::qWaitFor([] { return EnvData->HasPrinter; }, 120000));
        EXPECT_TRUE(Asked->Seen().empty());

        Trigger("FilePrint");
        EXPECT_EQ(Asked->Seen(), std::vector<std::thread::id>{std::this_thread::get_id()});
        EXPECT_EQ(EnvData->HasPrinter, printer);
        EXPECT_EQ(Dialogs, printer ? 1 : 0);
        EXPECT_EQ(ReadBytes(Pdf).startsWith("%PDF"), printer);
        // Without a printer the first use says why nothing is printed.
        EXPECT_EQ(Boxes.size(), printer ? 0u : 1u);
        if (!printer && !Boxes.empty()) {
            EXPECT_EQ(Boxes.back().Kind, TBoxKind::Warning);
        }
        Trigger("FilePrint");
        EXPECT_EQ(Dialogs, printer ? 2 : 0);
        EXPECT_EQ(Boxes.size(), printer ? 0u : 1u);
        EXPECT_EQ(Asked->Seen().size(), 1u);
        if (printer) {
            // The support was loaded here: a password the print system asks for is asked in Qt's dialog.
            const int dialogs = PasswordDialogsOfThisThread();
            if (dialogs >= 0) {
                EXPECT_EQ(dialogs, 1);
            }
        }
        Asked->Threads.clear();
        Form->close();
        Settle();
        delete Form;
        Form = nullptr;
    }
}
