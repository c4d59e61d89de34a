/*
 * A find dialog for a DataGrid, plus gridTextMatches, which tests one cell's text against a set of
 * find options. The dialog reads the search text, scope, match kind, case and direction from its
 * controls into a GridFindOptions and passes it to the grid's findNext. The status label then
 * shows a notice when nothing is found. Find Next is enabled only while the text is non-empty, and
 * any edit of the text clears the status. prepare() clears the status, selects the old text and
 * gives the text field focus, so a shown dialog can be reopened.
 */
#include "controls/GridFindDialog.h"

#include "controls/DataGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

bool gridTextMatches(QStringView cell, const GridFindOptions &options)
{
    // An empty search text never matches in any mode. Without this, AnyPart would match every
    // cell, because contains() is true for an empty string.
    if (options.text.isEmpty())
        return false;
    const Qt::CaseSensitivity sensitivity
        = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (options.match) {
    case GridFindOptions::Match::WholeCell:
        return cell.compare(options.text, sensitivity) == 0;
    case GridFindOptions::Match::StartOfCell:
        return cell.startsWith(options.text, sensitivity);
    case GridFindOptions::Match::AnyPart:
        return cell.contains(options.text, sensitivity);
    }
    // Reached only when match holds a value outside the enum; such a value is treated as no match.
    return false;
}

namespace {

// The button is created without a parent. Placing it in group()'s layout makes the group box its
// parent.
QRadioButton *radio(const QString &objectName, const QString &text)
{
    auto *button = new QRadioButton(text);
    button->setObjectName(objectName);
    return button;
}

// The box owns its layout, and through it every widget passed in. Radio buttons are exclusive
// among siblings of one parent, so each box makes its own separate choice.
QGroupBox *group(const QString &title, std::initializer_list<QWidget *> widgets)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

} // namespace

// The widgets built in the initializer list have no parent until the layout below places them in
// the dialog.
GridFindDialog::GridFindDialog(DataGrid *grid, QWidget *parent)
    : QDialog(parent)
    , m_grid(grid)
    , m_text(new QLineEdit)
    , m_allColumns(radio(QStringLiteral("rbAllColumns"), u"Во всех столбцах"_s))
    , m_currentColumn(radio(QStringLiteral("rbCurrentColumn"), u"В текущем столбце"_s))
    , m_matchCase(new QCheckBox(u"С учётом регистра"_s))
    , m_wholeCell(radio(QStringLiteral("rbWholeCell"), u"Вся ячейка"_s))
    , m_anyPart(radio(QStringLiteral("rbAnyPart"), u"Любая часть ячейки"_s))
    , m_startOfCell(radio(QStringLiteral("rbStartOfCell"), u"Начало ячейки"_s))
    , m_down(radio(QStringLiteral("rbDown"), u"Вниз"_s))
    , m_up(radio(QStringLiteral("rbUp"), u"Вверх"_s))
    , m_status(new QLabel)
    , m_findNext(new QPushButton(u"Найти далее"_s))
    , m_close(new QPushButton(u"Закрыть"_s))
{
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(u"Поиск"_s);
    m_text->setObjectName(QStringLiteral("edtText"));
    m_matchCase->setObjectName(QStringLiteral("chkMatchCase"));
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_findNext->setObjectName(QStringLiteral("btnFindNext"));
    m_close->setObjectName(QStringLiteral("btnClose"));
    // The defaults are all columns, any part of the cell, and downward. Find Next starts disabled
    // because the text starts empty.
    m_allColumns->setChecked(true);
    m_anyPart->setChecked(true);
    m_down->setChecked(true);
    // As the default button, Find Next is triggered by Enter in the text field.
    m_findNext->setDefault(true);
    m_findNext->setEnabled(false);

    auto *textLabel = new QLabel(u"Текст:"_s);
    textLabel->setBuddy(m_text);

    auto *layout = new QGridLayout(this);
    auto *textRow = new QHBoxLayout;
    textRow->addWidget(textLabel);
    textRow->addWidget(m_text, 1);
    // The text row spans columns 0 and 1 of row 0. Column 2 is left for the buttons, which span
    // rows 0 to 3.
    layout->addLayout(textRow, 0, 0, 1, 2);
    layout->addWidget(group(u"Где искать"_s, {m_allColumns, m_currentColumn}), 1, 0);
    layout->addWidget(group(u"Направление"_s, {m_down, m_up}), 1, 1);
    layout->addWidget(group(u"Совпадение"_s, {m_wholeCell, m_anyPart, m_startOfCell}), 2, 0);
    auto *options = new QVBoxLayout;
    options->addWidget(m_matchCase);
    options->addStretch(1);
    layout->addLayout(options, 2, 1);
    layout->addWidget(m_status, 3, 0, 1, 2);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    layout->addLayout(buttons, 0, 2, 4, 1);

    // textChanged fires for programmatic changes too. This keeps the button's state in step with
    // the text and drops a stale "not found" notice.
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_findNext->setEnabled(!text.isEmpty());
        m_status->clear();
    });
    connect(m_findNext, &QPushButton::clicked, this, &GridFindDialog::findNext);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

GridFindOptions GridFindDialog::options() const
{
    GridFindOptions options;
    options.text = m_text->text();
    options.currentColumnOnly = m_currentColumn->isChecked();
    options.matchCase = m_matchCase->isChecked();
    // Whole cell is checked first, then start of cell. AnyPart is the fallback, which also covers
    // the case where no match radio is checked.
    options.match = m_wholeCell->isChecked() ? GridFindOptions::Match::WholeCell
        : m_startOfCell->isChecked()         ? GridFindOptions::Match::StartOfCell
                                             : GridFindOptions::Match::AnyPart;
    // The search goes upward only when Up is checked; otherwise it goes downward.
    options.up = m_up->isChecked();
    return options;
}

void GridFindDialog::prepare()
{
    m_status->clear();
    m_text->selectAll();
    m_text->setFocus();
}

bool GridFindDialog::findNext()
{
    const bool found = m_grid->findNext(options());
    // A hit clears the status, and a miss shows the notice. The result is also returned to the
    // caller.
    m_status->setText(found ? QString() : u"Текст не найден."_s);
    return found;
}
