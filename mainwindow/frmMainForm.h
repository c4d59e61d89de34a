#pragma once

#include "carddata/CardFilter.h"
#include "controls/PageControl.h"
#include "mainwindow/WindowArea.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <optional>

class CardTableHandlers;
class DataSource;
class MemField;
class MemTable;
class QAction;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QToolBar;

// The kinds of child window. Each is also the image index of the window's tab on the strip, in
// ImageList1: a card shows one person, the list a group.
enum class WindowKind : int { PersonalCard = 0, CardList = 1 };

// The main window: the frame of the multi-document interface, owner of the card table, the
// actions of the menu bar and the tool bar, and the window tab strip that holds one tab per open
// child window.
class TfrmMain final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    MemTable *const TblCardList;
    DataSource *const DataMemTbl;
    WindowArea *const MdiArea;
    PageTabBar *const pnlWindows;
    QStatusBar *const sStatusBar1;

    // The image list of the bars and the strip: 0 one person, 1 a group (as WindowKind), 2 an
    // open door.
    const QList<QIcon> ImageList1;

    QAction *const Action9;
    QAction *const Action1;
    QAction *const Action2;
    QAction *const Action7;
    QAction *const Action3;
    QAction *const Action4;
    QAction *const Action5;
    QAction *const Action8;
    QAction *const WindowClose1;
    QAction *const WindowCascade1;
    QAction *const WindowTileVertical1;
    QAction *const WindowTileHorizontal1;
    QAction *const WindowMinimizeAll1;
    QAction *const Action6;

    void Action2Execute();
    void Action6Execute();

    // The strip's tab of a window of this kind (with this tag, when one is given), or -1.
    int findWindowTab(WindowKind kind, std::optional<int> tag = std::nullopt) const;

    // The window tab strip's handlers; other windows call the first two directly.
    void pnlWindowsChange();
    void pnlWindowsResize();
    void pnlWindowsCloseBtnClick(int tabIndex, bool *canClose, TabCloseAction *action);

    // The card table's handlers: the full-name text and the card filter. The table itself is
    // wired through CardTableHandlers, which these ask.
    void TblCardListFIOGetText(const MemField &sender, QString &text, bool displayText);
    void TblCardListFilterRecord(MemTable &dataSet, bool &accept);

    // Minimises the children from the last to the first.
    void minimizeAll();
    // Activates the window of the next (step 1) or previous (step -1) tab of the strip, which
    // selects that tab: Ctrl+F6 and Ctrl+Tab, with Shift backwards.
    void stepWindow(int step);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    QAction *createAction(const char *name, const QString &category, const QString &caption,
                          int image = -1);
    void buildMenus();
    void updateWindowActions();
    void fillScreenWhenUnmanaged();
    CardFilterInputs cardFilterInputs() const;

    CardTableHandlers *const m_cardHandlers;
};

// The program's main window.
inline QPointer<TfrmMain> frmMain;
