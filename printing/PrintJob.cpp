#include "printing/PrintJob.h"

#include "printing/PrintWork.h"
#include "printing/SchedulerConnection.h"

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
constexpr int SilenceMilliseconds = (SchedulerConnection::AnswerSeconds + 2) * 1000;
// Time the thread of an ended job gets to return before it is left to end on its own.
constexpr int ThreadEndMilliseconds = 100;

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
        work.entry = reinterpret_cast<PrintWorkEntry>(module.resolve(PrintWorkEntryName));
        if (!work.entry)
            work.error = module.errorString();
        return work;
    }();
    return loaded;
}

} // namespace

struct PrintJob::Shared final : PrintWorkLink {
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

    const std::atomic_bool& abandoned() const override { return abandon; }
    void exchangeStarted() override
    {
        report([](PrintJob& job) { job.onExchangeStarted(); });
    }
    void printerFound(const QString& name, const QPageLayout& page) override
    {
        report([name, page](PrintJob& job) { job.onPrinterFound(name, page); });
    }
    void stage(Stage stage) override
    {
        report([stage](PrintJob& job) { job.onStage(stage); });
    }
    void end(Result result, const std::optional<PrintFailure>& failure) override
    {
        report([result, failure](PrintJob& job) { job.onEnded(result, failure); });
    }
    std::optional<Document> document() override
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return documentPath || cancelRequested || abandon; });
        if (!documentPath || cancelRequested)
            return std::nullopt;
        return Document{*documentPath, title};
    }
    bool cancelledWithin(std::chrono::milliseconds interval) override
    {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, interval, [this] { return cancelRequested || abandon; });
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
        work.entry(*shared);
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
