#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

class QLineEdit;

// A line edit as assistive technology reads it: named by its label, its value the text it
// shows (a masked edit's blanks included, so that every offset is where the caret counts it),
// the whole text one run of attributes, and the words and sentences found without ever looking
// past the end of the text.
//
// Qt 6.4's own interface reports an attribute run of no length at each offset, from which Orca
// reads the text up to its last character only ("Петро" for "Петров"), and a word asked for at
// the end of the text never returns, which freezes the program.
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface
{
public:
    explicit LineEditAccessible(QLineEdit *edit);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    QLineEdit *edit() const;
    // The text as shown: with a mask, its blanks; nothing when the edit echoes nothing.
    QString shown() const;
    // The item of that boundary kind around an offset, as [start, end); both -1 when there is
    // none. An offset at the end of the text names the last item.
    void itemAt(const QString &text, int offset, QAccessible::TextBoundaryType boundaryType,
                int *startOffset, int *endOffset) const;
};
