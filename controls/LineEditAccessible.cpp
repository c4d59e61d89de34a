/*
 * An accessibility interface for a QLineEdit that provides the text, editable text and selection
 * interfaces itself. Every offset counts in the shown text: displayText(), or empty under NoEcho,
 * so masked input is exposed as displayed. itemAt maps the accessibility boundary types onto
 * QTextBoundaryFinder and finds the item around an offset. The before and after queries step one
 * item from that result. Each edit goes through replaceText, which selects the range and inserts
 * into the edit, and does nothing when the edit is read-only.
 */
#include "controls/LineEditAccessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>

#include <algorithm>

LineEditAccessible::LineEditAccessible(QLineEdit *edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{ }

QLineEdit *LineEditAccessible::edit() const
{
    // The constructor takes only a QLineEdit, so widget() is always that edit.
    return static_cast<QLineEdit *>(widget());
}

QString LineEditAccessible::shown() const
{
    // Under NoEcho no character is exposed. Password modes expose displayText's mask characters
    // rather than the real value.
    return edit()->echoMode() == QLineEdit::NoEcho ? QString() : edit()->displayText();
}

QString LineEditAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return shown();
    // The name: the accessible name, else the label that has the edit as its buddy.
    return QAccessibleWidget::text(t);
}

void LineEditAccessible::setText(QAccessible::Text t, const QString &text)
{
    // Setting the Value replaces the whole shown range. On a read-only edit, the request goes to
    // the base class instead.
    if (t == QAccessible::Value && !edit()->isReadOnly())
        replaceText(0, characterCount(), text);
    else
        QAccessibleWidget::setText(t, text);
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (edit()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    // Password, NoEcho and PasswordEchoOnEdit are all flagged as password edits.
    if (edit()->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    state.selectableText = true;
    return state;
}

void *LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Selection and caret.

void LineEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    // There is at most one selection, index 0, and its end is the start plus the selected length.
    // For example, with "abc" selected from 2, the range is 2..5.
    if (selectionIndex != 0 || !edit()->hasSelectedText())
        return;
    *startOffset = edit()->selectionStart();
    *endOffset = *startOffset + int(edit()->selectedText().size());
}

int LineEditAccessible::selectionCount() const
{
    return edit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset)
{
    // The edit has a single selection, so adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        edit()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    const int count = characterCount();
    // A range outside 0..count or a reversed range is ignored, not clamped.
    if (selectionIndex != 0 || startOffset < 0 || endOffset > count || startOffset > endOffset)
        return;
    edit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const
{
    // The edit's cursor counts in its real text, which can be longer than the shown text. Under
    // NoEcho this clamps the position to 0.
    return std::clamp(edit()->cursorPosition(), 0, characterCount());
}

void LineEditAccessible::setCursorPosition(int position)
{
    if (position >= 0 && position <= characterCount())
        edit()->setCursorPosition(position);
}

// Text.

int LineEditAccessible::characterCount() const
{
    return int(shown().size());
}

QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    const QString all = shown();
    startOffset = std::max(startOffset, 0);
    // The range is clamped to the text. On "abc", (-3, 100) gives "abc", and a reversed range
    // gives an empty string.
    endOffset = std::min(endOffset, int(all.size()));
    if (startOffset >= endOffset)
        return {};
    return all.mid(startOffset, endOffset - startOffset);
}

void LineEditAccessible::itemAt(const QString &text, int offset,
                                QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const int length = int(text.size());
    // An offset of -2 stands for the caret and -1 for the end of the text.
    if (offset == -2)
        offset = cursorPosition();
    else if (offset == -1)
        offset = length;
    // An empty text or an offset outside 0..length leaves both offsets at -1.
    if (length == 0 || offset < 0 || offset > length)
        return;
    QTextBoundaryFinder::BoundaryType type = QTextBoundaryFinder::Grapheme;
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        type = QTextBoundaryFinder::Grapheme;
        break;
    case QAccessible::WordBoundary:
        type = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        type = QTextBoundaryFinder::Sentence;
        break;
    // Line, paragraph and every other type give the whole text, since the edit holds one line.
    default:
        // One line, one paragraph: the whole text.
        *startOffset = 0;
        *endOffset = length;
        return;
    }
    // At the end of the text, a character query gets the empty range length..length. A word or
    // sentence query steps back onto the last character. For example, in "ab cd" at offset 5, the
    // word query is taken at 4 and gives "cd", 3..5.
    if (offset == length) {
        if (boundaryType == QAccessible::CharBoundary) {
            *startOffset = *endOffset = length; // past the last character: none
            return;
        }
        offset = length - 1;
    }
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    // An offset on a boundary starts the item there; otherwise the item starts at the previous
    // boundary. When there is no next boundary (-1), the item ends at the text's end.
    const int start = finder.isAtBoundary() ? offset : int(finder.toPreviousBoundary());
    finder.setPosition(offset);
    const int end = int(finder.toNextBoundary());
    *startOffset = std::max(start, 0);
    *endOffset = end < 0 ? length : end;
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    const QString all = shown();
    itemAt(all, offset, boundaryType, startOffset, endOffset);
    return *startOffset < 0 ? QString() : all.mid(*startOffset, *endOffset - *startOffset);
}

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    const QString all = shown();
    int start = -1;
    int end = -1;
    itemAt(all, offset, boundaryType, &start, &end);
    *startOffset = *endOffset = -1;
    // An item starting at 0 has nothing before it. The previous item is the one that holds
    // start-1. For example, in "ab cd", the word before offset 4 (item 3..5) is the space, 2..3,
    // because the finder counts spaces as an item. Other boundary types cover the whole text, so
    // they have no previous item.
    if (start <= 0
        || (boundaryType != QAccessible::CharBoundary && boundaryType != QAccessible::WordBoundary
            && boundaryType != QAccessible::SentenceBoundary)) {
        return {};
    }
    itemAt(all, start - 1, boundaryType, startOffset, endOffset);
    return *startOffset < 0 ? QString() : all.mid(*startOffset, *endOffset - *startOffset);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    const QString all = shown();
    int start = -1;
    int end = -1;
    itemAt(all, offset, boundaryType, &start, &end);
    *startOffset = *endOffset = -1;
    // An item reaching the text's end has nothing after it; otherwise the next item is the one
    // that starts at end. For example, in "ab cd", after offset 0 (item 0..2) comes the space,
    // 2..3.
    if (end < 0 || end >= int(all.size())
        || (boundaryType != QAccessible::CharBoundary && boundaryType != QAccessible::WordBoundary
            && boundaryType != QAccessible::SentenceBoundary)) {
        return {};
    }
    itemAt(all, end, boundaryType, startOffset, endOffset);
    return *startOffset < 0 ? QString() : all.mid(*startOffset, *endOffset - *startOffset);
}

QString LineEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One run without attributes over the whole text.
    const int count = characterCount();
    // The offset may equal count, the end position, and still gets the single run.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    return {};
}

// Geometry.

QRect LineEditAccessible::characterRect(int offset) const
{
    const QString all = shown();
    // Only a real character has a rectangle; the end position, offset == size, has none.
    if (offset < 0 || offset >= all.size())
        return {};
    // From where the caret is drawn, by the widths of the characters between.
    const QFontMetrics metrics = edit()->fontMetrics();
    const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretAt = std::clamp(edit()->cursorPosition(), 0, int(all.size()));
    // The x position is measured from the caret by the width of the text in between. With the
    // caret at 3 and offset 1, x is caret.x + width("a") - width("abc"), to the left of the caret.
    // The rectangle is one character wide and as tall as the caret, mapped to global coordinates.
    const int x = caret.x() + metrics.horizontalAdvance(all.left(offset))
        - metrics.horizontalAdvance(all.left(caretAt));
    const QRect local(x, caret.y(), metrics.horizontalAdvance(all.at(offset)), caret.height());
    return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = edit()->mapFromGlobal(point);
    // A point outside the edit gives -1. A point inside is clamped to 0..count.
    if (!edit()->rect().contains(local))
        return -1;
    return std::clamp(edit()->cursorPositionAt(local), 0, characterCount());
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The edit scrolls to its caret: the end first, then the start, brings both into view.
    setCursorPosition(endIndex);
    // These calls go through this class's setCursorPosition, so an index outside 0..count is
    // ignored.
    setCursorPosition(startIndex);
}

// Editing, through the edit's own input rules (its mask and validator).

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    const int count = characterCount();
    // These are the same range checks as setSelection, plus a read-only edit, which takes no
    // change.
    if (edit()->isReadOnly() || startOffset < 0 || endOffset > count || startOffset > endOffset)
        return;
    // Inserting replaces the selected range, and an empty text simply deletes it. For an empty
    // range, the cursor is placed at the offset so the insertion lands there.
    edit()->setSelection(startOffset, endOffset - startOffset);
    if (startOffset == endOffset)
        edit()->setCursorPosition(startOffset);
    edit()->insert(text);
}
