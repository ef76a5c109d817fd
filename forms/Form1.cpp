#include "forms/Form1.h"

#include "fonts/JapaneseGothic.h"
#include "forms/EnterPressesButton.h"
#include "forms/Form2.h"
#include "forms/ListWidth.h"
#include "forms/MessageBoxes.h"
#include "forms/Module1.h"
#include "forms/NameValidator.h"
#include "forms/WhileBusy.h"
#include "forms/WindowGeometry.h"
#include "reading/Calendar.h"
#include "reading/LineReader.h"
#include "reading/ReadingFiles.h"
#include "reading/ReadingNumbers.h"
#include "reading/ReadingTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include <cstdio>

namespace
{

constexpr int NameLength = 16;
constexpr int InitialYearIndex = 1979 - FirstYear;
// Its width is kept where a scroll bar's room would reach the day list.
constexpr QRect MonthListGeometry = TwipsRect(1800, 2640, 600, 2220);
const QColor Focused(0, 255, 255);
const QColor Unfocused(255, 255, 255);

QFont LabelFont(qreal pointSize)
{
    // The window's own texts have no character that the first Japanese face lacks.
    QFont font = UpToFirstJapaneseFace(JapaneseGothicFont());
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

void SetBackground(QWidget& widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(role, colour);
    widget.setPalette(palette);
}

// The selected position of a list, -1 when nothing is selected. Read from the selection, what
// the user sees highlighted, not from the current row, which a mouse press moves first.
int SelectedIndex(const QListWidget& list)
{
    const QModelIndexList selected = list.selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QListWidget* MakeList(QWidget* parent, const QString& accessibleName, const QStringList& items)
{
    auto* list = new QListWidget(parent);
    list->setAccessibleName(accessibleName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->setAttribute(Qt::WA_InputMethodEnabled, false);
    list->addItems(items);
    return list;
}

// The two option buttons as one group named "性別" for screen readers, which tie each button
// to the group; on screen Label1 shows the caption, so the group draws nothing itself.
class OptionGroup : public QGroupBox
{
public:
    OptionGroup(const QString& name, QWidget* parent) : QGroupBox(name, parent) {}

protected:
    void paintEvent(QPaintEvent*) override {}
};

QStringList Numbered(int first, int last, QChar unit)
{
    QStringList items;
    for (int number = first; number <= last; ++number)
        items.append(FullWidthNumber(number) + unit);
    return items;
}

} // namespace

Form1::Form1(const QString& folder) : textsFolder(folder.isEmpty() ? TextsFolder() : folder)
{
    SetFixedDialogFrame(*this, QStringLiteral("九星占い"), TwipsRect(6120, 4140, 4605, 5910));
    setFont(UpToFirstJapaneseFace(QApplication::font()));
    // The controls in tab order, then the labels that name them.
    createNameBox();
    createDateLists();
    createSexOptions();
    createStartButton();
    createLabels();
    fitControlsToTheirContent();
    connectHandlers();
    Form_Load();
    // Told once the window is up, in words that still show when every Japanese one is boxes,
    // and on the terminal, where they show when no font is installed at all.
    if (!JapaneseFaceInstalled()) {
        std::fprintf(stderr, "kyusei: %s\n", NoJapaneseFaceText.toUtf8().constData());
        QTimer::singleShot(0, this, [this] {
            TellNoJapaneseFace(this);
            focusAfterBox(Text1);
        });
    }
}

// Object names after the controls, so that tests and accessibility tools can find them.
void Form1::createNameBox()
{
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("名前"));
    Text1->setValidator(new NameValidator(NameLength, Text1));
    Text1->setGeometry(TwipsRect(1200, 1785, 2415, 270));
}

void Form1::createDateLists()
{
    List1[0] = MakeList(this, QStringLiteral("生まれ年"),
                        Numbered(FirstYear, FirstYear + YearCount - 1, u'年'));
    List1[0]->setGeometry(TwipsRect(360, 2640, 1050, 2220));
    List1[1] = MakeList(this, QStringLiteral("生まれ月"), Numbered(1, 12, u'月'));
    List1[1]->setGeometry(MonthListGeometry);
    List1[2] = MakeList(this, QStringLiteral("生まれ日"), Numbered(1, 31, u'日'));
    List1[2]->setGeometry(TwipsRect(2640, 2640, 800, 2220));
    for (int index = 0; index < int(List1.size()); ++index)
        List1[index]->setObjectName(QStringLiteral("List1_%1").arg(index));
}

void Form1::createSexOptions()
{
    // Laid out in the window's coordinates until it is shrunk to the buttons.
    Option1Group = new OptionGroup(QStringLiteral("性別"), this);
    Option1Group->setObjectName(QStringLiteral("Option1Group"));
    Option1Group->setAccessibleName(QStringLiteral("性別"));
    Option1Group->setGeometry(rect());
    Option1[0] = new QRadioButton(QStringLiteral("男性"), Option1Group);
    Option1[0]->setAccessibleName(QStringLiteral("性別 男性"));
    Option1[0]->setGeometry(TwipsRect(3720, 2760, 735, 180));
    Option1[0]->setChecked(true);
    Option1[1] = new QRadioButton(QStringLiteral("女性"), Option1Group);
    Option1[1]->setAccessibleName(QStringLiteral("性別 女性"));
    Option1[1]->setGeometry(TwipsRect(3720, 3120, 735, 180));
    for (int index = 0; index < int(Option1.size()); ++index)
        Option1[index]->setObjectName(QStringLiteral("Option1_%1").arg(index));
}

void Form1::createStartButton()
{
    Command1[0] = new QPushButton(QStringLiteral("判定開始"), this);
    Command1[0]->setObjectName(QStringLiteral("Command1_0"));
    Command1[0]->setAccessibleName(QStringLiteral("判定開始"));
    Command1[0]->setGeometry(TwipsRect(1080, 5160, 2655, 495));
    Command1[0]->setEnabled(false);
}

void Form1::createLabels()
{
    const auto label = [this](const char* name, const QString& text, const QRect& where) {
        auto* made = new QLabel(text, this);
        made->setObjectName(QLatin1StringView(name));
        made->setFont(LabelFont(9));
        made->setGeometry(where);
        return made;
    };
    Label14 = label("Label14", QStringLiteral("★九星占い"), TwipsRect(1200, 240, 2175, 495));
    Label14->setFont(LabelFont(20.25));
    Label2 =
        label("Label2",
              QStringLiteral(
                  "●生年月日、性別と名前を選択したら「判定開始！」ボタンをクリックして下さい。"),
              TwipsRect(720, 1080, 3135, 375));
    Label2->setFont(font());
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label4 = label("Label4", QStringLiteral("名前"), TwipsRect(480, 1800, 495, 255));
    Label3[0] = label("Label3_0", QStringLiteral("　年"), TwipsRect(600, 2280, 495, 255));
    Label3[1] = label("Label3_1", QStringLiteral("　月"), TwipsRect(1800, 2280, 495, 255));
    Label3[2] = label("Label3_2", QStringLiteral("　日"), TwipsRect(2760, 2280, 495, 255));
    Label1 = label("Label1", QStringLiteral("　性別"), TwipsRect(3720, 2280, 615, 255));
    Label4->setBuddy(Text1);
    for (int index = 0; index < int(List1.size()); ++index)
        Label3[index]->setBuddy(List1[index]);
    Label1->setBuddy(Option1Group);
}

void Form1::connectHandlers()
{
    connect(Text1, &QLineEdit::textChanged, this, &Form1::TEXT1_CHANGE);
    connect(Text1, &QLineEdit::textChanged, this, &Form1::fitNameBoxFont);
    Text1->installEventFilter(this);
    for (int index = 0; index < int(List1.size()); ++index) {
        // Once the selection has moved, however it was moved: mouse, keys, Ctrl+click, program.
        connect(List1[index], &QListWidget::itemSelectionChanged, this,
                [this, index] { list1_click(index); });
        List1[index]->installEventFilter(this);
    }
    for (QRadioButton* option : Option1) {
        // Filled from the role the focus colours set; styles differ in the one they use.
        option->setBackgroundRole(QPalette::Window);
        option->setAutoFillBackground(true);
        option->installEventFilter(this);
    }
    connect(Command1[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
    EnterPressesButton(*Command1[0]);
}

Form1::~Form1() = default;

// Where the platform's widgets need more room than the layout gives them (a wider default
// font, a face with taller lines, a scroll bar, wrapped lines), they grow into the free space
// around them so that no text is cut; where that space is too small, the controls below move
// down and the window grows. Where the 9-point faces fit the twips geometry, nothing moves.
void Form1::fitControlsToTheirContent()
{
    for (QListWidget* list : List1) {
        const int needed = WidestRowWidth(*list) + 2 * list->frameWidth() +
                           list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) +
                           2;
        list->resize(std::max(list->width(), needed), list->height());
    }
    const auto growAroundCentre = [](QWidget* widget) {
        const QRect given = widget->geometry();
        const QSize hint = widget->sizeHint();
        QRect grown(given.topLeft(), given.size().expandedTo(hint));
        grown.moveTop(given.center().y() - grown.height() / 2);
        widget->setGeometry(grown);
    };
    growAroundCentre(Text1);
    for (QRadioButton* option : Option1)
        growAroundCentre(option);
    for (QLabel* label : {Label14, Label4, Label3[0], Label3[1], Label3[2], Label1})
        growAroundCentre(label);
    fitInstructionAboveTheName();
    fitListsToWholeRows();

    const QRect pair = Option1[0]->geometry() | Option1[1]->geometry();
    Option1Group->setGeometry(pair);
    for (QRadioButton* option : Option1)
        option->move(option->pos() - pair.topLeft());
}

// The instruction grows down to the name's row; where its lines are too tall for that, it
// widens to the window's right margin, and only then pushes the rows below down.
void Form1::fitInstructionAboveTheName()
{
    constexpr int Gap = Twips(60);
    const int nameRow = std::min(Text1->y(), Label4->y());
    const int room = nameRow - Gap - Label2->y();
    const int widest = width() - Twips(120) - Label2->x();
    int labelWidth = Label2->width();
    // Each height laid out once: a layout of the instruction's wrapped lines is costly.
    int needed = Label2->heightForWidth(labelWidth);
    while (needed > room && labelWidth < widest)
        needed = Label2->heightForWidth(++labelWidth);
    if (needed > room) {
        labelWidth = Label2->width();
        needed = Label2->heightForWidth(labelWidth);
    }
    Label2->resize(labelWidth, std::max(Label2->height(), needed));
    pushDown(nameRow, Label2->geometry().bottom() + 1 + Gap - nameRow);
}

// The lists end on a whole row and show the twelve months without a scroll bar: they shrink to
// their last whole row, or grow to twelve rows, into the free space above the start button
// first, then pushing the button down.
void Form1::fitListsToWholeRows()
{
    constexpr int Months = 12;
    constexpr int GapAboveStartButton = Twips(120);
    QListWidget& months = *List1[1];
    const int row = months.sizeHintForRow(0);
    const int frame = 2 * months.frameWidth();
    const int rows = std::max(Months, (months.height() - frame) / row);
    for (QListWidget* list : List1)
        list->resize(list->width(), rows * row + frame);
    // Twelve rows hold every month: where the room for a scroll bar would reach the day list,
    // the month list gives it up.
    if (months.geometry().right() + Twips(60) >= List1[2]->x())
        months.resize(std::max(MonthListGeometry.width(), WidestRowWidth(months) + frame + 2),
                      months.height());
    const int bottom = months.geometry().bottom() + 1;
    pushDown(Command1[0]->y(), bottom + GapAboveStartButton - Command1[0]->y());
}

// Moves every control from the row at top down by pixels, and the window's bottom with them.
void Form1::pushDown(int top, int pixels)
{
    if (pixels <= 0)
        return;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != Option1Group && control->y() >= top)
            control->move(control->x(), control->y() + pixels);
    }
    for (QRadioButton* option : Option1) {
        if (option->y() >= top)
            option->move(option->x(), option->y() + pixels);
    }
    setFixedSize(width(), height() + pixels);
}

void Form1::Form_Load()
{
    List1[0]->setCurrentRow(InitialYearIndex);
    List1[1]->setCurrentRow(0);
    List1[2]->setCurrentRow(0);
    Text1->setFocus();
}

// The result window goes with this one; it is only hidden here, as one of its handlers may be
// what is running underneath, and is destroyed with this window.
void Form1::Form_Unload(bool& cancel)
{
    cancel = false;
    if (result)
        result->hide();
    QCoreApplication::quit();
}

void Form1::closeEvent(QCloseEvent* event)
{
    bool cancel = false;
    Form_Unload(cancel);
    event->setAccepted(!cancel);
}

void Form1::TEXT1_CHANGE()
{
    Command1[0]->setEnabled(true);
    if (Text1->text().isEmpty())
        Command1[0]->setEnabled(false);
}

void Form1::Text1_Gotfocus()
{
    SetBackground(*Text1, QPalette::Base, Focused);
}
void Form1::Text1_Lostfocus()
{
    SetBackground(*Text1, QPalette::Base, Unfocused);
}
void Form1::List1_Gotfocus(int index)
{
    SetBackground(*List1[index], QPalette::Base, Focused);
}
void Form1::List1_Lostfocus(int index)
{
    SetBackground(*List1[index], QPalette::Base, Unfocused);
}
void Form1::Option1_Gotfocus(int index)
{
    SetBackground(*Option1[index], QPalette::Window, Focused);
}

void Form1::Option1_Lostfocus(int index)
{
    SetBackground(*Option1[index], QPalette::Window,
                  QApplication::palette().color(QPalette::Button));
}

// A name with a character that the window's face lacks is drawn in every Japanese face, in their
// order, as it is printed; any other name in the window's face alone, which draws it the same
// without the sorts of every installed face that a font of more faces costs.
void Form1::fitNameBoxFont(const QString& shown)
{
    const QFont wanted = FontToDraw(font(), shown);
    if (Text1->font().families() != wanted.families())
        Text1->setFont(wanted);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // What an input method is composing is drawn before it is in the text.
    if (watched == Text1 && event->type() == QEvent::InputMethod) {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        fitNameBoxFont(Text1->text() + input->commitString() + input->preeditString());
    }
    const bool gained = event->type() == QEvent::FocusIn;
    if (!gained && event->type() != QEvent::FocusOut)
        return QWidget::eventFilter(watched, event);

    if (watched == Text1)
        gained ? Text1_Gotfocus() : Text1_Lostfocus();
    for (int index = 0; index < int(List1.size()); ++index) {
        if (watched == List1[index])
            gained ? List1_Gotfocus(index) : List1_Lostfocus(index);
    }
    for (int index = 0; index < int(Option1.size()); ++index) {
        if (watched == Option1[index])
            gained ? Option1_Gotfocus(index) : Option1_Lostfocus(index);
    }
    return QWidget::eventFilter(watched, event);
}

// The day list follows the selected month and year; it never changes a selection itself,
// except that a removed selected day leaves the list with none.
void Form1::list1_click(int /*index*/)
{
    const int month = SelectedIndex(*List1[1]);
    if (month < 0 || month > 11)
        return;
    const int target = DaysInMonth(SelectedIndex(*List1[0]), month);

    QListWidget& days = *List1[2];
    const QSignalBlocker quiet(days);
    const int selectedDay = SelectedIndex(days);
    while (days.count() < target)
        days.addItem(FullWidthNumber(days.count() + 1) + u'日');
    while (days.count() > target)
        delete days.takeItem(days.count() - 1);
    if (selectedDay >= target) {
        days.setCurrentItem(nullptr);
        days.clearSelection();
    }
}

void Form1::Command1_Click(int /*index*/)
{
    // A list left without a selection (a removed day, a selection undone by Ctrl+click)
    // gives no date to read.
    static const std::array<QString, 3> chooseOne = {
        QStringLiteral("生まれた年を選んでください。"),
        QStringLiteral("生まれた月を選んでください。"),
        QStringLiteral("生まれた日を選んでください。")};
    std::array<int, 3> selected{};
    for (int list = 0; list < 3; ++list)
        selected[list] = SelectedIndex(*List1[list]);
    // A day past the month's end is no date either, whatever left it selected.
    if (selected[0] >= 0 && selected[1] >= 0 &&
        selected[2] >= DaysInMonth(selected[0], selected[1]))
        selected[2] = -1;
    for (int list = 0; list < 3; ++list) {
        if (selected[list] < 0) {
            Tell(this, QMessageBox::Information, chooseOne[list]);
            focusAfterBox(List1[list]);
            return;
        }
    }
    const auto [yearIndex, monthIndex, dayIndex] = selected;

    ReadingState& state = Module1::readingState;
    state.texts = ProfileTexts(Text1->text(), Option1[0]->isChecked() ? Sex::Male : Sex::Female,
                               yearIndex, monthIndex, dayIndex);
    const ReadingNumbers numbers = ComputeReadingNumbers(
        std::int16_t(yearIndex), std::int16_t(monthIndex), std::int16_t(dayIndex));

    const QString question =
        ConfirmationText(state.texts).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!AskOkCancel(this, QStringLiteral("確認"), question)) {
        focusAfterBox(Text1);
        return;
    }

    // All five files are read before anything is shown: a reading appears whole or not at all.
    const ReadingFiles files = BuildReadingFiles(textsFolder, numbers);
    struct Read {
        ReadingLines lines;
        std::optional<ReadError> error;
    };
    const std::optional<Read> read = WhileBusy<Read>([files] {
        Read done;
        done.error = ReadEachFile(files, done.lines);
        return done;
    });
    if (!read) // the program is ending
        return;
    if (read->error) {
        Tell(this, QMessageBox::Warning, ReadErrorText(*read->error));
        focusAfterBox(Text1);
        return;
    }
    const ReadingLines& lines = read->lines;
    state.files = files;
    state.shown = lines;
    form2().ShowReading(ListHead(state.texts) + AllLines(lines));
    hide();
}

Form2& Form1::form2()
{
    if (!result)
        result = std::make_unique<Form2>(*this);
    return *result;
}

// Not every window system gives the activation back to the window a message box came from.
void Form1::focusAfterBox(QWidget* control)
{
    activateWindow();
    control->setFocus();
}

void Form1::ReturnToEntry()
{
    show();
    focusAfterBox(Text1);
}

void Form1::ResetForNextPerson()
{
    Text1->setText(QString());
    List1[0]->setCurrentRow(InitialYearIndex);
    List1[1]->setCurrentRow(0);
    List1[2]->setCurrentRow(0);
    // Each list as it was first shown: from its top, scrolled just far enough to show its
    // selection, whether the selection moved or stayed where it was.
    for (QListWidget* list : List1) {
        list->scrollToTop();
        list->scrollToItem(list->currentItem());
    }
}
