#pragma once

#include <QComboBox>

class QAbstractItemView;

// A drop-down list (no free text) that says when the user has made a choice: when its list
// closes, however it closes (a click on an item, Enter, Escape, F4, Alt+Up, a click elsewhere) and
// whether or not the choice changed, and when the user changes the value with the list closed
// (the arrow keys, Home, End, the wheel). The card list's citizenship filter waits for that.
// Each choice is reported once, with the chosen item already current.
class DropDownList final : public QComboBox
{
    Q_OBJECT

public:
    explicit DropDownList(QWidget *parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

    bool isListShown() const { return m_listShown; }

Q_SIGNALS:
    // The list was shown and has closed; the item picked from it, if any, is current.
    void closeUp();
    // closeUp, or a change the user made with the list closed.
    void choiceMade();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listHidden();
    void reportClosing();

    QWidget *m_container = nullptr;
    QAbstractItemView *m_view = nullptr;
    bool m_listShown = false;
    bool m_closePending = false; // the list has closed and that is not yet reported
};
