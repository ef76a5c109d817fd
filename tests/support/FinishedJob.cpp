/*
 * Finds the PDF of a print job for a test to inspect, either as the queue wrote it or as it was
 * sent.
 */
#include "tests/support/FinishedJob.h"

#include <QFileInfo>
#include <QTest>
#include <cups/ipp.h>

PdfFile FinishedJobPdf(const PrintQueue& queue, int before)
{
    const PdfFile none{QString()};
    const QList<int> jobs = queue.jobsAfter(before);
    // The functions behind QCOMPARE and QVERIFY are called directly, since those macros return
    // without a value on failure.
    if (!QTest::qCompare(jobs.size(), qsizetype(1), "jobs printed", "one job", __FILE__, __LINE__))
        return none;
    if (!QTest::qVerify(queue.waitUntilDone(jobs.first()) ==
                            std::optional<int>(IPP_JSTATE_COMPLETED),
                        "the job completed", "", __FILE__, __LINE__))
        return none;
    const QString output = queue.outputFile();
    if (!QTest::qVerify(!output.isEmpty(), "the queue writes a file", "", __FILE__, __LINE__))
        return none;
    return PdfFile(output);
}

PdfFile SentPdf(int job)
{
    // With CUPS_SERVER at /x/sock, job 12 is /x/sent/12.pdf.
    const QString folder = QFileInfo(qEnvironmentVariable("CUPS_SERVER")).path();
    return PdfFile(folder + QStringLiteral("/sent/%1.pdf").arg(job));
}
