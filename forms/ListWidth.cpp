#include "forms/ListWidth.h"

#include <QFontMetricsF>
#include <QHash>
#include <QListWidget>
#include <QTextLayout>

// The list measures its rows one by one, each with a text layout of its own, and shaping a row
// costs far more than its few characters. Here all the rows are laid out as one text, a line a
// row. Where each line is as wide as its characters' advances added up, nothing between
// characters (kerning, ligatures) changed a width, within a row or across the joins: each row
// alone is as wide as its line, and only the widest is measured as the list measures it.
// Otherwise, or where the text does not break between rows, every row is.
int WidestRowWidth(const QListWidget& list)
{
    const int rows = list.count();
    if (rows < 2)
        return list.sizeHintForColumn(0);
    QStringList texts;
    texts.reserve(rows);
    for (int row = 0; row < rows; ++row)
        texts.append(list.item(row)->text());
    const QString all = texts.join(QString());
    QTextLayout layout(all, list.font());
    layout.beginLayout();
    for (const QString& text : texts) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setNumColumns(int(text.size()));
    }
    layout.endLayout();
    if (layout.lineCount() != rows)
        return list.sizeHintForColumn(0);

    const QFontMetricsF metrics(list.font());
    QHash<char16_t, qreal> advances;
    int widest = 0;
    qreal widestWidth = -1;
    for (int row = 0, start = 0; row < rows; start += int(texts[row].size()), ++row) {
        const QTextLine line = layout.lineAt(row);
        if (line.textStart() != start || line.textLength() != texts[row].size())
            return list.sizeHintForColumn(0);
        qreal added = 0;
        for (const QChar character : texts[row]) {
            auto advance = advances.find(character.unicode());
            if (advance == advances.end())
                advance =
                    advances.insert(character.unicode(), metrics.horizontalAdvance(character));
            added += *advance;
        }
        if (line.naturalTextWidth() != added)
            return list.sizeHintForColumn(0);
        if (added > widestWidth) {
            widest = row;
            widestWidth = added;
        }
    }
    return list.sizeHintForIndex(list.model()->index(widest, 0)).width();
}
