#include "printing/PrintJob.h"

#include "printing/PrintWork.h"
#include "printing/SchedulerBound.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryFile>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

// The job's own watch on its thread, beyond the bound of each exchange, for libcups' own waits.
constexpr int SilenceMilliseconds = (SchedulerAnswerSeconds + 2) * 1000;
// What the program's end waits for the threads of jobs still running: long enough for a
// take-back already on its way to have its answer, within the bound of its exchange.
constexpr int QuitWaitMilliseconds = SchedulerAnswerSeconds * 1000;
// Then what a thread still in one of libcups' waits gets, once told to give up, to return:
// more than the connection's poll of abandonment.
constexpr int GiveUpMilliseconds = 500;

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
    bool abandon = false;
    bool finished = false; // the thread is returning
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
    // The thread is about to return.
    void finish()
    {
        {
            const std::lock_guard lock(mutex);
            finished = true;
        }
        wake.notify_all();
    }
    bool hasFinished()
    {
        const std::lock_guard lock(mutex);
        return finished;
    }
    // Whether the thread had finished by deadline.
    bool waitUntilFinished(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(mutex);
        return wake.wait_until(lock, deadline, [this] { return finished; });
    }
    // Every wait of the thread ends early from now on.
    void giveUp()
    {
        {
            const std::lock_guard lock(mutex);
            abandon = true;
        }
        wake.notify_all();
    }

    // The module's calls. A report lost to a failed allocation is caught by the job's watch.
    static Shared& Of(void* job) { return *static_cast<Shared*>(job); }
    static int Abandoned(void* job)
    {
        try {
            Shared& shared = Of(job);
            const std::lock_guard lock(shared.mutex);
            return shared.abandon ? 1 : 0;
        } catch (...) {
            return 1;
        }
    }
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

    static void JobSent(void* job, int number)
    {
        try {
            Of(job).report([number](PrintJob& owner) { owner.number = number; });
        } catch (...) {
        }
    }
    static void ReportCondition(void* job, const char* reasons, const char* message,
                                int unreachable)
    {
        try {
            const PrinterCondition condition{
                QString::fromUtf8(reasons).split(QLatin1Char(','), Qt::SkipEmptyParts),
                QString::fromUtf8(message), unreachable != 0};
            Of(job).report([condition](PrintJob& owner) { owner.onCondition(condition); });
        } catch (...) {
        }
    }

    PrintWorkLink link()
    {
        return {this,         &Abandoned, &ExchangeStarted, &PrinterFound,    &ReportStage,
                &End,         &Document,  &CancelledWithin, &JobSent,         &ReportCondition};
    }
};

namespace
{

// The threads of jobs whose object went while they still ran. Each is joined once it has
// ended; the program's end waits for those left, so that a cancel already asked for reaches
// the scheduler rather than dying with the process.
struct LeftThread {
    std::thread thread;
    std::shared_ptr<PrintJob::Shared> shared;
};

std::mutex LeftMutex;
// Never destroyed: a process that ends without its application's end must not end with a
// thread still joinable.
std::vector<LeftThread>& Left = *new std::vector<LeftThread>;

void EndLeftThreads()
{
    std::vector<LeftThread> left;
    {
        const std::lock_guard lock(LeftMutex);
        left.swap(Left);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(QuitWaitMilliseconds);
    for (LeftThread& job : left)
        job.shared->waitUntilFinished(deadline);
    for (LeftThread& job : left)
        job.shared->giveUp();
    const auto grace =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(GiveUpMilliseconds);
    for (LeftThread& job : left) {
        // One that has not returned even so is left to the end of the process.
        if (job.shared->waitUntilFinished(grace))
            job.thread.join();
        else
            job.thread.detach();
    }
}

void Leave(std::thread thread, const std::shared_ptr<PrintJob::Shared>& shared)
{
    const std::lock_guard lock(LeftMutex);
    static const bool waitedForAtTheEnd = [] {
        qAddPostRoutine(EndLeftThreads);
        return true;
    }();
    Q_UNUSED(waitedForAtTheEnd);
    std::erase_if(Left, [](LeftThread& job) {
        if (!job.shared->hasFinished())
            return false;
        job.thread.join();
        return true;
    });
    Left.push_back({std::move(thread), shared});
}

} // namespace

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
    if (!worker.joinable())
        return;
    // A thread still taking the job back, or caught in libcups' own waits, ends on its own.
    if (shared->hasFinished())
        worker.join();
    else
        Leave(std::move(worker), shared);
}

void PrintJob::start()
{
    if (worker.joinable())
        return;
    // A thread that cannot start is heard as silence, and the watch tells the user.
    try {
        worker = std::thread([shared = shared] {
            const LoadedWork& work = Loaded();
            if (!work.entry) {
                shared->fail({PrintFailure::Kind::NoPrintModule, {}, work.error});
            } else {
                const PrintWorkLink link = shared->link();
                work.entry(&link);
            }
            shared->finish();
        });
    } catch (const std::system_error&) {
    }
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

void PrintJob::onCondition(const PrinterCondition& condition)
{
    if (currentResult != Result::Running || condition == printerState)
        return;
    printerState = condition;
    emit printerConditionChanged();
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
    shared->giveUp();
    PrintFailure silent{PrintFailure::Kind::SchedulerSilent, {}, {}};
    // Once the document has gone, the job may be at the printer with no way to take it back.
    if (document)
        silent.sent = PrintFailure::SentJob::Kept;
    onEnded(Result::Failed, silent);
}
