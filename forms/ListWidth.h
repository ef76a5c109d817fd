#pragma once

class QListWidget;

// What list.sizeHintForColumn(0) answers, the width its widest row needs, for the cost of a few
// rows instead of every row.
int WidestRowWidth(const QListWidget& list);
