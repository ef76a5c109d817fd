#include "forms/ListWidth.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QTest>

// The width a list's widest row needs, as the list itself measures it row by row, whatever
// the texts and the face do between characters.
class TestListWidth : public QObject
{
    Q_OBJECT
private slots:
    void asTheListMeasuresIt_data();
    void asTheListMeasuresIt();
};

namespace
{

QString FullWidth(int number)
{
    QString digits = QString::number(number);
    for (QChar& digit : digits)
        digit = QChar(digit.unicode() - u'0' + u'０');
    return digits;
}

QStringList Numbered(int first, int last, const QString& unit)
{
    QStringList rows;
    for (int number = first; number <= last; ++number)
        rows.append(FullWidth(number) + unit);
    return rows;
}

} // namespace

void TestListWidth::asTheListMeasuresIt_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QStringList>("rows");
    // IPA P Gothic's digits, full-width as they are, differ in width: any year may be the widest.
    QTest::newRow("years") << "IPAPGothic" << 12 << Numbered(1924, 2023, QStringLiteral("年"));
    QTest::newRow("days") << "IPAPGothic" << 12 << Numbered(1, 31, QStringLiteral("日"));
    QTest::newRow("years, large") << "IPAPGothic" << 60
                                  << Numbered(1924, 2023, QStringLiteral("年"));
    // Noto CJK kerns kana: ア before 、 loses 5 pixels in 48, here at a join of two rows.
    QTest::newRow("kerned across the joins")
        << "Noto Sans CJK JP" << 48 << QStringList{"アア", "、", "えき"};
    QTest::newRow("kerned within a row") << "Noto Sans CJK JP" << 48 << QStringList{"えき", "ああ"};
    // Latin words do not break between the rows.
    QTest::newRow("Latin, kerned") << "DejaVu Sans" << 48 << QStringList{"AV", "To", "WW", "ii"};
    QTest::newRow("trailing spaces") << "DejaVu Sans" << 48 << QStringList{"a    ", "ab"};
    QTest::newRow("beyond the Basic Multilingual Plane")
        << "Noto Sans CJK JP" << 48 << QStringList{"𠮷田", "吉田", "𠮷"};
    QTest::newRow("one row") << "IPAPGothic" << 12 << QStringList{"１９７９年"};
    QTest::newRow("no row") << "IPAPGothic" << 12 << QStringList{};
}

void TestListWidth::asTheListMeasuresIt()
{
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(QStringList, rows);
    if (!QFontDatabase::hasFamily(family))
        QSKIP(qPrintable(family + QStringLiteral(" is not installed")));
    QListWidget list;
    QFont font(family);
    font.setPixelSize(pixels);
    list.setFont(font);
    list.addItems(rows);
    QCOMPARE(WidestRowWidth(list), list.sizeHintForColumn(0));
}

QTEST_MAIN(TestListWidth)
#include "tst_listwidth.moc"
