#include "tools/textcheck/Spellings.h"

using namespace Qt::Literals::StringLiterals;

// A form of one kanji is never looked for inside a longer word of kanji: 時 of 時間, 灯 of 灯火,
// 拓 of 開拓 stay.
const QList<Spelling>& Spellings()
{
    static const QList<Spelling> table = {
        {.use = u"ひとり"_s, .notUsed = {u"一人"_s}},
        {.use = u"よい"_s,
         .notUsed = {u"良い"_s},
         .found = {u"良い"_s, u"良く"_s, u"良さ"_s, u"良かっ"_s, u"良けれ"_s}},
        {.use = u"うれしい"_s, .notUsed = {u"嬉しい"_s}, .found = {u"嬉し"_s}},
        {.use = u"いちばん"_s, .notUsed = {u"一番"_s}},
        {.use = u"丁寧"_s, .notUsed = {u"ていねい"_s}},
        {.use = u"いきいき"_s, .notUsed = {u"生き生き"_s}},
        {.use = u"おおらか"_s, .notUsed = {u"大らか"_s}},
        {.use = u"日差し"_s, .notUsed = {u"日ざし"_s}},
        {.use = u"雪解け"_s, .notUsed = {u"雪どけ"_s}},
        {.use = u"背負い込む"_s, .notUsed = {u"背負いこむ"_s}, .found = {u"背負いこ"_s}},
        {.use = u"ひと言"_s, .notUsed = {u"一言"_s, u"ひとこと"_s}},
        // After a verb's or an adjective's form, or の: 会うとき, 若いとき, そのとき.
        {.use = u"とき"_s, .notUsed = {u"時"_s}, .onlyAfter = u"るたいうなのだ"_s},
        {.use = u"灯火"_s, .notUsed = {u"灯"_s, u"ともしび"_s}, .notBefore = u"さしすせそ"_s},
        {.use = u"ひとつ"_s, .notUsed = {u"一つ"_s}},
        {.use = u"まじめ"_s, .notUsed = {u"真面目"_s}},
        {.use = u"物おじ"_s, .notUsed = {u"物怖じ"_s}},
        {.use = u"打ち解ける"_s, .notUsed = {u"うちとける"_s}, .found = {u"うちとけ"_s}},
        {.use = u"切り開く"_s,
         .notUsed = {u"切りひらく"_s, u"拓く"_s},
         .found = {u"切りひら"_s, u"拓"_s}},
        {.use = u"ぬくもり"_s, .notUsed = {u"温もり"_s}},
        {.use = u"付き合い"_s, .notUsed = {u"つきあい"_s}, .found = {u"つきあ"_s}},
        {.use = u"誰"_s, .notUsed = {u"だれ"_s}, .notAfter = u"たすよなしみ"_s},
        {.use = u"蓄え"_s, .notUsed = {u"貯え"_s}},
    };
    return table;
}
