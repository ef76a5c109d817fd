#include "printing/PrintJob.h"

#include "printing/PrintSystem.h"
#include "printing/SchedulerBound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>
#include <condition_variable>
#include <exception>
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
// A thread inside one of libcups' waits when told to give up returns at the connection's next
// look at abandonment, every quarter of a second; the program's end waits this long for it.
constexpr int GiveUpMilliseconds = 500;

constexpr char PrintSystemFile[] = "kyusei-cups.so";

// The print system, loaded at the first print and kept for the life of the process, or why it
// could not be. It is looked for beside the executable only.
struct LoadedPrintSystem {
    PrintSystem* system = nullptr;
    QString error; // the loader's words
};

LoadedPrintSystem Load()
{
    const QString path =
        QCoreApplication::applicationDirPath() + u'/' + QLatin1String(PrintSystemFile);
    // The loader's own words for a missing file name the last variant of the name it tried.
    if (!QFileInfo::exists(path))
        return {nullptr, QStringLiteral("%1 がありません").arg(path)};
    QPluginLoader plugin(path);
    // Read from the file without loading it, so that a plugin of another build never runs.
    if (plugin.metaData().value(QLatin1String("IID")).toString() !=
        QLatin1String(qobject_interface_iid<PrintSystem*>()))
        return {nullptr, QStringLiteral("%1 はこのプログラムと版が合いません").arg(path)};
    auto* system = qobject_cast<PrintSystem*>(plugin.instance());
    if (!system)
        return {nullptr, plugin.errorString()};
    return {system, {}};
}

const LoadedPrintSystem& Loaded()
{
    static const LoadedPrintSystem loaded = Load();
    return loaded;
}

} // namespace

// The job as its thread sees it. Its reports are signals, emitted on that thread and queued to
// the job; once the job is gone they reach no one.
class PrintJobTask : public QObject, public PrintTask
{
    Q_OBJECT
public:
    std::optional<PrintDocument> document() override
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return given || cancelAsked || abandon; });
        if (cancelAsked || abandon)
            return std::nullopt;
        return given;
    }
    bool cancelledWithin(std::chrono::milliseconds interval) override
    {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, interval, [this] { return cancelAsked || abandon; });
    }
    bool abandoned() override
    {
        const std::lock_guard lock(mutex);
        return abandon;
    }

    void give(const PrintDocument& document)
    {
        change([&] { given = document; });
    }
    void cancel()
    {
        change([this] { cancelAsked = true; });
    }
    // Every wait of the thread ends early from now on.
    void giveUp()
    {
        change([this] { abandon = true; });
    }
    // The thread is about to return.
    void finish()
    {
        change([this] { finished = true; });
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

signals:
    void exchangeStarted() override;
    void printerFound(const QString& name, const QPageLayout& page) override;
    void stageChanged(PrintStage stage) override;
    void jobSent(int number) override;
    void printerConditionChanged(const PrinterCondition& condition) override;
    void ended(PrintResult result, const std::optional<PrintFailure>& failure) override;

private:
    template <typename Change> void change(Change apply)
    {
        {
            const std::lock_guard lock(mutex);
            apply();
        }
        wake.notify_all();
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<PrintDocument> given;
    bool cancelAsked = false;
    bool abandon = false;
    bool finished = false;
};

namespace
{

// The threads of jobs whose object went while they still ran. Each is joined once it has
// ended; the program's end waits for those left, so that a cancel already asked for reaches
// the scheduler rather than dying with the process.
struct LeftThread {
    std::thread thread;
    std::shared_ptr<PrintJobTask> task;
};

std::mutex LeftMutex;
// Never freed: a process may end without the application's end (std::exit), and destroying
// a joinable std::thread ends the process with std::terminate.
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
        job.task->waitUntilFinished(deadline);
    for (LeftThread& job : left)
        job.task->giveUp();
    const auto grace =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(GiveUpMilliseconds);
    for (LeftThread& job : left) {
        // One that has not returned even so is left to the end of the process.
        if (job.task->waitUntilFinished(grace))
            job.thread.join();
        else
            job.thread.detach();
    }
}

// The job's whole life on its thread. Whatever goes wrong in the print system ends the job with
// why, never as an exception out of the thread.
void PrintOnThisThread(PrintJobTask& task)
{
    const auto failed = [&task](const QString& why) {
        try {
            task.ended(PrintResult::Failed,
                       PrintFailure{PrintFailure::Kind::SchedulerError, {}, why});
        } catch (...) {
            // Nothing left to say it with: the job's own watch tells the user.
        }
    };
    try {
        const LoadedPrintSystem& loaded = Loaded();
        if (!loaded.system)
            return task.ended(PrintResult::Failed,
                              PrintFailure{PrintFailure::Kind::NoPrintModule, {}, loaded.error});
        loaded.system->print(task);
    } catch (const std::exception& error) {
        failed(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        failed(QString());
    }
}

void Leave(std::thread thread, const std::shared_ptr<PrintJobTask>& task)
{
    const std::lock_guard lock(LeftMutex);
    static const bool waitedForAtTheEnd = [] {
        qAddPostRoutine(EndLeftThreads);
        return true;
    }();
    Q_UNUSED(waitedForAtTheEnd);
    std::erase_if(Left, [](LeftThread& job) {
        if (!job.task->hasFinished())
            return false;
        job.thread.join();
        return true;
    });
    Left.push_back({std::move(thread), task});
}

} // namespace

PrintJob::PrintJob(QObject* parent) : QObject(parent), task(std::make_shared<PrintJobTask>())
{
    connect(task.get(), &PrintJobTask::exchangeStarted, this, &PrintJob::onExchangeStarted);
    connect(task.get(), &PrintJobTask::printerFound, this, &PrintJob::onPrinterFound);
    connect(task.get(), &PrintJobTask::stageChanged, this, &PrintJob::onStage);
    connect(task.get(), &PrintJobTask::jobSent, this, [this](int assigned) { number = assigned; });
    connect(task.get(), &PrintJobTask::printerConditionChanged, this, &PrintJob::onCondition);
    connect(task.get(), &PrintJobTask::ended, this, &PrintJob::onEnded);
    watchdog.setSingleShot(true);
    watchdog.setInterval(SilenceMilliseconds);
    connect(&watchdog, &QTimer::timeout, this, &PrintJob::onSilence);
}

PrintJob::~PrintJob()
{
    task->cancel();
    if (!worker.joinable())
        return;
    // A thread still taking the job back, or caught in libcups' own waits, ends on its own.
    if (task->hasFinished())
        worker.join();
    else
        Leave(std::move(worker), task);
}

void PrintJob::start()
{
    if (worker.joinable())
        return;
    // A thread that cannot start is heard as silence, and the watch tells the user.
    try {
        worker = std::thread([task = task] {
            PrintOnThisThread(*task);
            task->finish();
        });
    } catch (const std::system_error&) {
    }
    watchdog.start();
}

void PrintJob::send(const QByteArray& pdf, const QString& title)
{
    if (currentResult != Result::Running || pdf.isEmpty())
        return;
    sent = true;
    task->give({pdf, title});
    watchdog.start();
}

void PrintJob::cancel()
{
    if (currentResult != Result::Running)
        return;
    task->cancel();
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
    task->giveUp();
    PrintFailure silent{PrintFailure::Kind::SchedulerSilent, {}, {}};
    // Once the document has gone, the job may be at the printer with no way to take it back.
    if (sent)
        silent.sent = PrintFailure::SentJob::Kept;
    onEnded(Result::Failed, silent);
}

#include "PrintJob.moc"
