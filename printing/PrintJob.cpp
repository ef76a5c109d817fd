#include "printing/PrintJob.h"

#include "printing/PrintWork.h"
#include "printing/SchedulerBound.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryFile>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace
{

// The job's own watch on its thread, beyond the bound of each exchange, for libcups' own waits.
constexpr int SilenceMilliseconds = (SchedulerAnswerSeconds + 2) * 1000;
// Time the thread of an ended job gets to return before it is left to end on its own.
constexpr int ThreadEndMilliseconds = 100;

static_assert(int(PrintJob::Stage::LookingForPrinter) == int(PrintWorkStage::LookingForPrinter) &&
              int(PrintJob::Stage::Sending) == int(PrintWorkStage::Sending) &&
              int(PrintJob::Stage::Waiting) == int(PrintWorkStage::Waiting) &&
              int(PrintJob::Stage::Printing) == int(PrintWorkStage::Printing) &&
              int(PrintJob::Stage::Cancelling) == int(PrintWorkStage::Cancelling));
static_assert(int(PrintJob::Result::Running) == int(PrintWorkResult::Running) &&
              int(PrintJob::Result::Completed) == int(PrintWorkResult::Completed) &&
              int(PrintJob::Result::Failed) == int(PrintWorkResult::Failed) &&
              int(PrintJob::Result::Cancelled) == int(PrintWorkResult::Cancelled));

// The part that talks to CUPS, loaded at the first print and kept for the life of the process.
// It is looked for beside the executable only.
struct LoadedWork {
    PrintWorkEntry entry = nullptr;
    QString error; // the loader's words
};

const LoadedWork& Loaded()
{
    static const LoadedWork loaded = [] {
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                             QLatin1String(PrintWorkModule);
        LoadedWork work;
        // QLibrary's own words for a missing file name the last variant of the name it tried.
        if (!QFileInfo::exists(path)) {
            work.error = QStringLiteral("%1 がありません").arg(path);
            return work;
        }
        QLibrary module(path);
        if (!module.load()) {
            work.error = module.errorString();
            return work;
        }
        // A module of another build, or of one from before the number, is not called at all.
        const auto interface =
            reinterpret_cast<PrintWorkInterfaceEntry>(module.resolve(PrintWorkInterfaceName));
        if (!interface || interface() != PrintWorkInterface) {
            work.error = QStringLiteral("%1 はこのプログラムと版が合いません").arg(path);
            return work;
        }
        work.entry = reinterpret_cast<PrintWorkEntry>(module.resolve(PrintWorkEntryName));
        if (!work.entry)
            work.error = module.errorString();
        return work;
    }();
    return loaded;
}

} // namespace

struct PrintJob::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    PrintJob* owner = nullptr; // null once the job object is gone
    std::atomic_bool abandon{false};
    bool cancelRequested = false;
    std::optional<QByteArray> documentPath;
    QByteArray title;

    // Runs call on the job object, in its thread, if it is still there.
    template <typename Call> void report(Call call)
    {
        const std::lock_guard lock(mutex);
        if (owner)
            QMetaObject::invokeMethod(
                owner, [job = owner, call] { call(*job); }, Qt::QueuedConnection);
    }

    void end(Result result, const std::optional<PrintFailure>& failure)
    {
        report([result, failure](PrintJob& job) { job.onEnded(result, failure); });
    }
    void fail(const PrintFailure& failure) { end(Result::Failed, failure); }

    // The module's calls. A report lost to a failed allocation is caught by the job's watch.
    static Shared& Of(void* job) { return *static_cast<Shared*>(job); }
    static int Abandoned(void* job) { return Of(job).abandon ? 1 : 0; }
    static void ExchangeStarted(void* job)
    {
        try {
            Of(job).report([](PrintJob& owner) { owner.onExchangeStarted(); });
        } catch (...) {
        }
    }
    static void PrinterFound(void* job, const char* name, const PrintWorkPage* page)
    {
        try {
            const QString printer = QString::fromUtf8(name);
            const QPageLayout layout = FromPrintWork(*page);
            Of(job).report(
                [printer, layout](PrintJob& owner) { owner.onPrinterFound(printer, layout); });
        } catch (...) {
        }
    }
    static void ReportStage(void* job, int stage)
    {
        try {
            Of(job).report([stage](PrintJob& owner) { owner.onStage(PrintJob::Stage(stage)); });
        } catch (...) {
        }
    }
    static void End(void* job, int result, const PrintWorkFailure* failure)
    {
        try {
            Of(job).end(Result(result), failure ? std::optional(FromPrintWork(*failure))
                                                : std::optional<PrintFailure>());
        } catch (...) {
        }
    }
    static int Document(void* job, PrintWorkDocument* document)
    {
        try {
            Shared& shared = Of(job);
            std::unique_lock lock(shared.mutex);
            shared.wake.wait(lock, [&shared] {
                return shared.documentPath || shared.cancelRequested || shared.abandon;
            });
            if (!shared.documentPath || shared.cancelRequested)
                return 0;
            *document = {shared.documentPath->constData(), shared.title.constData()};
            return 1;
        } catch (...) {
            return 0;
        }
    }
    static int CancelledWithin(void* job, int milliseconds)
    {
        try {
            Shared& shared = Of(job);
            std::unique_lock lock(shared.mutex);
            return shared.wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [&shared] {
                return shared.cancelRequested || shared.abandon;
            });
        } catch (...) {
            return 1;
        }
    }

    PrintWorkLink link()
    {
        return {this,         &Abandoned, &ExchangeStarted, &PrinterFound,
                &ReportStage, &End,       &Document,        &CancelledWithin};
    }
};

PrintJob::PrintJob(QObject* parent) : QObject(parent), shared(std::make_shared<Shared>())
{
    shared->owner = this;
    watchdog.setSingleShot(true);
    watchdog.setInterval(SilenceMilliseconds);
    connect(&watchdog, &QTimer::timeout, this, &PrintJob::onSilence);
}

PrintJob::~PrintJob()
{
    {
        const std::lock_guard lock(shared->mutex);
        shared->owner = nullptr;
        shared->cancelRequested = true;
    }
    shared->wake.notify_all();
    if (!thread)
        return;
    // A thread caught in libcups' own waits ends on its own and then goes. Connected first, so
    // that a thread ending between the wait and the connection is not left behind.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->wait(QDeadlineTimer(ThreadEndMilliseconds)))
        delete thread;
}

void PrintJob::start()
{
    if (thread)
        return;
    thread = QThread::create([shared = shared] {
        const LoadedWork& work = Loaded();
        if (!work.entry)
            return shared->fail({PrintFailure::Kind::NoPrintModule, {}, work.error});
        const PrintWorkLink link = shared->link();
        work.entry(&link);
    });
    thread->start();
    watchdog.start();
}

void PrintJob::send(std::unique_ptr<QTemporaryFile> file, const QString& title)
{
    if (currentResult != Result::Running || !file)
        return;
    document = std::move(file);
    {
        const std::lock_guard lock(shared->mutex);
        shared->documentPath = QFile::encodeName(document->fileName());
        shared->title = title.toUtf8();
    }
    shared->wake.notify_all();
    watchdog.start();
}

void PrintJob::cancel()
{
    if (currentResult != Result::Running)
        return;
    {
        const std::lock_guard lock(shared->mutex);
        shared->cancelRequested = true;
    }
    shared->wake.notify_all();
    onStage(Stage::Cancelling);
}

void PrintJob::onPrinterFound(const QString& name, const QPageLayout& page)
{
    if (currentResult != Result::Running || currentStage == Stage::Cancelling)
        return;
    // The document is drawn here now; the scheduler has nothing to answer meanwhile.
    watchdog.stop();
    printer = name;
    layout = page;
    emit printerFound();
}

void PrintJob::onStage(Stage stage)
{
    if (currentResult != Result::Running)
        return;
    if (stage == currentStage || currentStage == Stage::Cancelling)
        return;
    currentStage = stage;
    emit stageChanged(stage);
}

// The watch covers one exchange at a time, each bounded by the connection itself, so that a
// scheduler that is slow but answers is never taken for a silent one. A cancel is not given
// more time.
void PrintJob::onExchangeStarted()
{
    if (currentResult == Result::Running && currentStage != Stage::Cancelling)
        watchdog.start();
}

void PrintJob::onEnded(Result result, const std::optional<PrintFailure>& failure)
{
    if (currentResult != Result::Running)
        return;
    watchdog.stop();
    currentResult = result;
    whyFailed = failure;
    emit ended();
}

void PrintJob::onSilence()
{
    shared->abandon = true;
    shared->wake.notify_all();
    PrintFailure silent{PrintFailure::Kind::SchedulerSilent, {}, {}};
    // Once the document has gone, the job may be at the printer with no way to take it back.
    if (document)
        silent.sent = PrintFailure::SentJob::Kept;
    onEnded(Result::Failed, silent);
}
