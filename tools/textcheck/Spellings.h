#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One word written one way in every reading text. The README's list of spellings for whoever
// edits the texts is this table in words; a test holds the two together.
struct Spelling {
    QString use = {};         // the form the texts write
    QStringList notUsed = {}; // the forms they do not write, as the README names them
    QStringList found = {};   // what is looked for where it differs from notUsed (a verb's stem)
    QString onlyAfter = {};   // when set, one of these must stand just before (〜するとき)
    QString notAfter = {};    // what, just before, makes it part of another word (すだれ)
    QString notBefore = {};   // what, just after, makes it another word (灯す)
};

const QList<Spelling>& Spellings();
