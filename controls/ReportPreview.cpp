#include "controls/ReportPreview.h"

#include "controls/AccessibleNames.h"
#include "controls/ReportPageView.h"
#include "controls/Skin.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPageRanges>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

ReportDocument::~ReportDocument() = default;

namespace {

QString nativeName(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// Why a file could not be created in its folder, in the user's words. Tries what QSaveFile
// tried, a new file in that folder, to learn the system's reason.
QString createProblem(const QFileInfo &target)
{
    const QString folder = target.absolutePath();
    if (target.exists() && !target.isWritable())
        return u"Нет прав на запись в файл «%1»."_s.arg(nativeName(target.absoluteFilePath()));
    const QByteArray probe = QFile::encodeName(
        QDir(folder).filePath(u".kelvora-%1.probe"_s.arg(QCoreApplication::applicationPid())));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
    }
    switch (error) {
    case EACCES:
    case EPERM:
        return u"Нет прав на запись в папку «%1»."_s.arg(nativeName(folder));
    case EROFS:
        return u"Папка «%1» открыта только для чтения."_s.arg(nativeName(folder));
    case ENOSPC:
    case EDQUOT:
        return u"На диске не хватает места."_s;
    case ENOENT:
    case ENOTDIR:
        return u"Папки «%1» нет."_s.arg(nativeName(folder));
    default:
        return u"Файл не удалось создать."_s;
    }
}

// Why writing a file went wrong once it was open.
QString writeProblem(QFileDevice::FileError error)
{
    // Qt tells a full disk apart from other write errors.
    return error == QFileDevice::ResourceError ? u"На диске не хватает места."_s
                                               : u"Не удалось записать файл."_s;
}

// Checks a name before anything is written: a folder, or a name in a folder that is not there,
// can be told at once.
std::optional<QString> nameProblem(const QFileInfo &target)
{
    if (target.isDir())
        return u"«%1» — это папка, а не файл."_s.arg(nativeName(target.absoluteFilePath()));
    if (!QFileInfo(target.absolutePath()).isDir())
        return u"Папки «%1» нет."_s.arg(nativeName(target.absolutePath()));
    return std::nullopt;
}

// Pages as a PDF, through a QSaveFile: the file takes the new content only once it is whole.
PdfOutcome writePdfFile(const ReportDocument &document, const QString &fileName,
                        const QList<int> &pages, const QPageLayout &layout, int resolution,
                        const QString &title, QString *errorMessage, const PageProgress &progress)
{
    auto fail = [errorMessage](const QString &message) {
        if (errorMessage)
            *errorMessage = message;
        return PdfOutcome::Failed;
    };
    const QFileInfo target(fileName);
    if (const auto problem = nameProblem(target))
        return fail(*problem);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(createProblem(target));
    bool whole = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QCoreApplication::applicationName());
        if (resolution > 0)
            writer.setResolution(resolution);
        if (!writer.setPageLayout(layout))
            return fail(u"Недопустимые параметры страницы."_s);
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(u"Не удалось начать запись PDF."_s);
        whole = paintDocument(document, painter, writer, pages, [&](int done, int total) {
            // A write that failed will not come right: stop there.
            if (file.error() != QFileDevice::NoError)
                return false;
            return !progress || progress(done, total);
        });
        painter.end();
    }
    if (file.error() != QFileDevice::NoError)
        return fail(writeProblem(file.error()));
    if (!whole) {
        file.cancelWriting();
        return PdfOutcome::Cancelled;
    }
    if (!file.commit())
        return fail(writeProblem(file.error()));
    return PdfOutcome::Written;
}

// The progress of printing or saving: a window-modal QProgressDialog that shows once the work
// looks like it takes longer than the delay; until then the work goes on undisturbed, after it
// the window answers between pages and "Отмена" stops the work.
class PageProgressDialog final
{
public:
    PageProgressDialog(QWidget *parent, const QString &title, int total, int delay)
        : m_dialog(parent)
    {
        m_dialog.setWindowTitle(title);
        m_dialog.setObjectName(u"pageProgress"_s);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setCancelButtonText(u"Отмена"_s);
        m_dialog.setMinimumDuration(delay);
        m_dialog.setRange(0, total);
        if (auto *bar = m_dialog.findChild<QProgressBar *>())
            bar->setAccessibleName(u"Готовые страницы"_s);
        step(0, total);
    }

    bool step(int done, int total)
    {
        if (m_dialog.wasCanceled())
            return false;
        m_dialog.setLabelText(u"Страница %1 из %2"_s.arg(std::min(done + 1, total)).arg(total));
        m_dialog.setValue(done);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

// Keeps one known message of Qt's own off the terminal while it lives; every other message goes
// on to where it went before.
class DropQtMessage final
{
public:
    explicit DropQtMessage(const char *message)
    {
        s_message = message;
        s_previous = qInstallMessageHandler(&DropQtMessage::handle);
    }
    ~DropQtMessage()
    {
        qInstallMessageHandler(s_previous);
        s_message = nullptr;
    }
    DropQtMessage(const DropQtMessage &) = delete;
    DropQtMessage &operator=(const DropQtMessage &) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_message && message == QLatin1StringView(s_message))
            return;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline const char *s_message = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// Lays out tool bars in rows: as many on a row as fit the width, the rest on the next rows, so
// that every tool stays in reach however narrow the window and however large the scale.
class ToolRows final : public QLayout
{
public:
    explicit ToolRows(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    ~ToolRows() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        // All on one row.
        QSize size;
        for (const QLayoutItem *item : m_items) {
            const QSize hint = item->sizeHint();
            size = QSize(size.width() + hint.width(), std::max(size.height(), hint.height()));
        }
        return size;
    }
    QSize minimumSize() const override
    {
        // One tool bar a row at the most.
        QSize size;
        for (const QLayoutItem *item : m_items)
            size = size.expandedTo(item->sizeHint());
        return size;
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    int arrange(const QRect &rect, bool apply) const
    {
        int top = rect.top();
        for (qsizetype first = 0; first < m_items.size();) {
            // The items of this row, and its height.
            int width = 0;
            int height = 0;
            qsizetype end = first;
            for (; end < m_items.size(); ++end) {
                const QSize hint = m_items[end]->sizeHint();
                if (end > first && width + hint.width() > rect.width())
                    break;
                width += hint.width();
                height = std::max(height, hint.height());
            }
            int left = rect.left();
            for (qsizetype i = first; i < end; ++i) {
                const int itemWidth = std::min(m_items[i]->sizeHint().width(), rect.width());
                if (apply)
                    m_items[i]->setGeometry(QRect(left, top, itemWidth, height));
                left += itemWidth;
            }
            top += height;
            first = end;
        }
        return top - rect.top();
    }

    QList<QLayoutItem *> m_items;
};

} // namespace

bool paintDocument(const ReportDocument &document, QPainter &painter, QPagedPaintDevice &device,
                   const QList<int> &pages, const PageProgress &progress)
{
    QList<int> order = pages;
    if (order.isEmpty()) {
        const int count = document.pageCount();
        order.reserve(count);
        for (int page = 0; page < count; ++page)
            order.append(page);
    }
    const int total = int(order.size());
    for (int done = 0; done < total; ++done) {
        if (progress && !progress(done, total))
            return false;
        if (done > 0)
            device.newPage();
        document.paintPage(order[done], painter);
    }
    return !progress || progress(total, total);
}

PdfOutcome writePdf(const ReportDocument &document, const QString &fileName, QString *errorMessage,
                    const PageProgress &progress)
{
    return writePdfFile(document, fileName, {}, document.pageLayout(), 0, document.title(),
                        errorMessage, progress);
}

BusyCursor::BusyCursor(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(shape);
}

BusyCursor::~BusyCursor()
{
    release();
}

void BusyCursor::release()
{
    if (!m_active)
        return;
    m_active = false;
    QApplication::restoreOverrideCursor();
}

ReportPreview::ReportPreview(ReportDocument &document, QWidget *parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_document(document)
    , m_printer(new QPrinter(QPrinter::HighResolution))
    , m_preview(new ReportPageView(this))
    , m_pageNumber(new QSpinBox(this))
    , m_pageCountLabel(new QLabel(this))
    , m_zoomLabel(new QLabel(this))
{
    setObjectName(u"ReportPreview"_s);
    setWindowTitle(u"Предварительный просмотр"_s);
    setModal(true);

    // The printer takes the document's paper; a printer whose margins cannot be that narrow
    // widens them, and the document then paginates for what the printer can print.
    m_printer->setDocName(m_document.title());
    m_printer->setCreator(QCoreApplication::applicationName());
    m_printer->setPageLayout(m_document.pageLayout());
    m_document.setPageLayout(m_printer->pageLayout());

    m_preview->setObjectName(u"previewWidget"_s);
    // The screen shows the pages as the printer paints them, at its resolution.
    m_preview->setResolution(m_printer->resolution());
    m_preview->setDocument(&m_document);
    m_preview->setZoomFactor(1.0);
    connect(m_preview, &ReportPageView::currentPageChanged, this, &ReportPreview::updateNavigation);
    connect(m_preview, &ReportPageView::previewChanged, this, &ReportPreview::updateNavigation);
    connect(m_preview, &ReportPageView::pagesShown, this, &ReportPreview::pagesShown);

    // The tools in groups, each a tool bar of its own; the groups go on as many rows as the
    // window's width needs.
    auto *tools = new QWidget(this);
    tools->setObjectName(u"previewTools"_s);
    // One band in the colours of the skin's tool bars, whatever rows the groups take.
    tools->setAttribute(Qt::WA_StyledBackground);
    tools->setStyleSheet(u"#previewTools { background: #f7f6ee; border-bottom: 1px solid #dcd8ce; }"
                         "#previewTools > QToolBar { background: transparent; border: none; }"_s);
    auto *rows = new ToolRows(tools);
    rows->setContentsMargins(0, 0, 0, 1);
    QStyle *const st = style();
    auto newGroup = [&](const QString &name, const QString &accessibleName) {
        auto *toolBar = new QToolBar(tools);
        toolBar->setObjectName(name);
        toolBar->setMovable(false);
        toolBar->setFloatable(false);
        toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolBar->setIconSize(QSize(24, 24));
        toolBar->setAccessibleName(accessibleName);
        toolBar->setWindowTitle(accessibleName);
        // Each group takes the height of its row.
        toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        rows->addWidget(toolBar);
        return toolBar;
    };
    auto addTool = [this](QToolBar *toolBar, const QString &name, const QIcon &icon,
                          const QString &text, const QString &toolTip, const QKeySequence &shortcut,
                          auto slot) {
        QAction *action = toolBar->addAction(icon, text);
        action->setObjectName(name);
        action->setToolTip(
            shortcut.isEmpty()
                ? toolTip
                : QString(toolTip + u" (" + shortcut.toString(QKeySequence::NativeText) + u')'));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action))) {
            button->setObjectName(QString(name + u"Button"));
            // Tab reaches every tool, so that the keyboard has a way to each of them.
            button->setFocusPolicy(Qt::TabFocus);
            // A button with only a picture is named by what its tool tip says.
            button->setAccessibleName(text.isEmpty() ? toolTip : text);
        }
        return action;
    };

    QToolBar *file = newGroup(u"previewToolBar"_s, u"Панель просмотра"_s);
    addTool(file, u"pbPrint"_s, Skin::icon(u"printer"), u"Печать"_s,
            u"Напечатать отчёт на принтере"_s, QKeySequence::Print, &ReportPreview::print);
    addTool(file, u"pbPageSetup"_s, {}, u"Параметры страницы"_s,
            u"Размер бумаги, ориентация и поля"_s, {}, &ReportPreview::pageSetup);
    addTool(file, u"pbExport"_s, st->standardIcon(QStyle::SP_DialogSaveButton),
            u"Сохранить в PDF"_s, u"Сохранить все страницы отчёта в файл PDF"_s, QKeySequence::Save,
            &ReportPreview::askAndSaveToPdf);

    // How the pages stand: one under another, facing, or all at once; a menu under one button.
    QToolBar *view = newGroup(u"previewViewBar"_s, u"Вид страниц"_s);
    m_viewModes = new QActionGroup(this);
    auto *viewMenu = new QMenu(this);
    viewMenu->setObjectName(u"viewModeMenu"_s);
    struct ViewModeItem
    {
        ReportPageView::ViewMode mode;
        QString text;
        QString objectName;
    };
    const std::array<ViewModeItem, 3> modes{{
        {ReportPageView::SinglePageView, u"Одна страница"_s, u"pbSinglePage"_s},
        {ReportPageView::FacingPagesView, u"Разворот"_s, u"pbFacingPages"_s},
        {ReportPageView::AllPagesView, u"Все страницы"_s, u"pbAllPages"_s},
    }};
    for (const ViewModeItem &item : modes) {
        QAction *action = viewMenu->addAction(item.text);
        action->setObjectName(item.objectName);
        action->setCheckable(true);
        action->setChecked(item.mode == ReportPageView::SinglePageView);
        m_viewModes->addAction(action);
        const ReportPageView::ViewMode mode = item.mode;
        connect(action, &QAction::triggered, this, [this, mode] {
            m_preview->setViewMode(mode);
            updateNavigation();
        });
    }
    auto *viewButton = new QToolButton(view);
    viewButton->setObjectName(u"pbViewModeButton"_s);
    viewButton->setText(u"Вид"_s);
    viewButton->setToolTip(u"Одна страница, разворот или все страницы"_s);
    viewButton->setAccessibleName(u"Вид страниц"_s);
    viewButton->setMenu(viewMenu);
    viewButton->setPopupMode(QToolButton::InstantPopup);
    viewButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    viewButton->setFocusPolicy(Qt::TabFocus);
    view->addWidget(viewButton);
    view->addSeparator();

    QToolBar *zoom = newGroup(u"previewZoomBar"_s, u"Масштаб"_s);
    addTool(zoom, u"pbZoomIn"_s, {}, u"Крупнее"_s, u"Увеличить масштаб"_s, QKeySequence::ZoomIn,
            [this] { m_preview->zoomIn(1.25); });
    addTool(zoom, u"pbZoomOut"_s, {}, u"Мельче"_s, u"Уменьшить масштаб"_s, QKeySequence::ZoomOut,
            [this] { m_preview->zoomOut(1.25); });
    addTool(zoom, u"pbFitWidth"_s, {}, u"По ширине"_s, u"Масштаб по ширине страницы"_s, {},
            [this] { m_preview->fitToWidth(); });
    addTool(zoom, u"pbFitPage"_s, {}, u"Страница целиком"_s, u"Показать страницу целиком"_s, {},
            [this] { m_preview->fitInView(); });
    m_zoomLabel->setObjectName(u"zoomLabel"_s);
    m_zoomLabel->setToolTip(u"Масштаб"_s);
    m_zoomLabel->setAccessibleName(u"Масштаб"_s);
    m_zoomLabel->setMinimumWidth(fontMetrics().horizontalAdvance(u"0000 %"_s));
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    zoom->addWidget(m_zoomLabel);
    zoom->addSeparator();

    QToolBar *pages = newGroup(u"previewPageBar"_s, u"Страницы"_s);
    m_firstPage
        = addTool(pages, u"pbFirstPage"_s, st->standardIcon(QStyle::SP_MediaSkipBackward), {},
                  u"Первая страница"_s, Qt::CTRL | Qt::Key_Home, [this] { goToPage(1); });
    m_previousPage = addTool(
        pages, u"pbPriorPage"_s, st->standardIcon(QStyle::SP_MediaSeekBackward), {},
        u"Предыдущая страница"_s, Qt::Key_PageUp, [this] { goToPage(currentPage() - 1); });
    m_pageNumber->setObjectName(u"pageNumber"_s);
    m_pageNumber->setToolTip(u"Номер страницы"_s);
    m_pageNumber->setAccessibleName(u"Номер страницы"_s);
    m_pageNumber->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pageNumber->setAlignment(Qt::AlignRight);
    m_pageNumber->setKeyboardTracking(false);
    m_pageNumber->setRange(1, 1);
    pages->addWidget(m_pageNumber);
    m_pageCountLabel->setObjectName(u"pageCountLabel"_s);
    m_pageCountLabel->setToolTip(u"Число страниц"_s);
    m_pageCountLabel->setContentsMargins(4, 0, 4, 0);
    pages->addWidget(m_pageCountLabel);
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int page) { goToPage(page); });
    m_nextPage = addTool(pages, u"pbNextPage"_s, st->standardIcon(QStyle::SP_MediaSeekForward), {},
                         u"Следующая страница"_s, Qt::Key_PageDown,
                         [this] { goToPage(currentPage() + 1); });
    m_lastPage = addTool(pages, u"pbLastPage"_s, st->standardIcon(QStyle::SP_MediaSkipForward), {},
                         u"Последняя страница"_s, Qt::CTRL | Qt::Key_End,
                         [this] { goToPage(pageCount()); });
    pages->addSeparator();

    QToolBar *close = newGroup(u"previewCloseBar"_s, u"Закрыть"_s);
    addTool(close, u"pbClose"_s, st->standardIcon(QStyle::SP_DialogCloseButton), u"Закрыть"_s,
            u"Закрыть предварительный просмотр"_s, {}, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_preview, 1);
    for (QToolBar *toolBar : tools->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        nameToolBar(toolBar, toolBar->accessibleName());
    nameScrollBars(m_preview);
    // The keys go to the pages at once: arrows scroll, and a screen reader hears the page.
    m_preview->setFocus();
    setFocusProxy(m_preview);
    updateNavigation();
}

ReportPreview::~ReportPreview()
{
    // The page view paints from the document and the printer's resolution: it goes first.
    delete m_preview;
    delete m_printer;
}

int ReportPreview::pageCount() const
{
    return m_preview->pageCount();
}

int ReportPreview::currentPage() const
{
    return m_preview->currentPage();
}

int ReportPreview::exec()
{
    // Without a window manager a maximised state alone does not size the window.
    if (const QScreen *screen
        = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    return QDialog::exec();
}

void ReportPreview::goToPage(int page)
{
    m_preview->setCurrentPage(page);
    updateNavigation();
}

void ReportPreview::print()
{
    // The print dialog asks the print system for its printers, which may take a while.
    std::optional<BusyCursor> busy(std::in_place);
    QPrintDialog dialog(m_printer, this);
    dialog.setWindowTitle(u"Печать"_s);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
                      | QAbstractPrintDialog::PrintToFile
                      | QAbstractPrintDialog::PrintCollateCopies);
    dialog.setMinMax(1, pageCount());
    busy.reset();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The print dialog may have changed the paper: print what the preview will then show.
    if (!m_printer->pageLayout().isEquivalentTo(m_document.pageLayout()))
        layoutChanged();

    const int count = m_document.pageCount();
    QList<int> pages;
    switch (m_printer->printRange()) {
    case QPrinter::CurrentPage:
        pages.append(std::clamp(currentPage(), 1, count) - 1);
        break;
    case QPrinter::PageRange:
        for (int page = 1; page <= count; ++page) {
            if (m_printer->pageRanges().contains(page))
                pages.append(page - 1);
        }
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        for (int page = 0; page < count; ++page)
            pages.append(page);
        break;
    }
    if (pages.isEmpty())
        return;
    // A printer that cannot make copies itself gets the pages that many times.
    if (!m_printer->supportsMultipleCopies() && m_printer->copyCount() > 1) {
        const QList<int> once = pages;
        pages.clear();
        for (int copy = 0; copy < m_printer->copyCount(); ++copy)
            pages.append(once);
    }
    printPages(pages);
}

bool ReportPreview::printPages(const QList<int> &pages)
{
    const BusyCursor busy(Qt::BusyCursor);
    PageProgressDialog progress(this, u"Печать"_s, int(pages.size()), m_progressDelay);
    const PageProgress step
        = [&progress](int done, int total) { return progress.step(done, total); };
    // Printing to a file is a PDF of the chosen pages, written as the export writes its file:
    // whole or not at all.
    if (m_printer->outputFormat() == QPrinter::PdfFormat
        && !m_printer->outputFileName().isEmpty()) {
        const QString fileName = m_printer->outputFileName();
        QString error;
        const PdfOutcome outcome
            = writePdfFile(m_document, fileName, pages, m_printer->pageLayout(),
                           m_printer->resolution(), m_printer->docName(), &error, step);
        if (outcome == PdfOutcome::Failed)
            showFailure(u"Печать"_s,
                        u"Файл «%1» не напечатан.\n%2"_s.arg(nativeName(fileName), error));
        return outcome == PdfOutcome::Written;
    }
    QPainter painter;
    if (!painter.begin(m_printer)) {
        showFailure(u"Печать"_s, u"Принтер не принял задание."_s);
        return false;
    }
    const bool whole = paintDocument(m_document, painter, *m_printer, pages, step);
    // Stopped: the print system is asked to drop the job. Not every one can; those print the
    // pages sent so far.
    if (!whole)
        m_printer->abort();
    painter.end();
    return whole;
}

void ReportPreview::pageSetup()
{
    std::optional<BusyCursor> busy(std::in_place);
    std::optional<DropQtMessage> quiet;
    // Qt's dialog says on the terminal that it is meant for a real printer when there is none
    // (the printer then writes PDF); it sets up the paper of a PDF just as well.
    if (m_printer->outputFormat() != QPrinter::NativeFormat)
        quiet.emplace("QPageSetupDialog: Cannot be used on non-native printers");
    QPageSetupDialog dialog(m_printer, this);
    quiet.reset();
    dialog.setWindowTitle(u"Параметры страницы"_s);
    // The dialog draws its paper's picture with a font made afresh, a default one, at a quarter
    // of its point size; the program's font is sized in pixels and has no point size (-1). While
    // the dialog is open, the application's font is the same font in points: only a font made
    // afresh reads it, every widget keeps the font it has.
    const QFont programFont = QGuiApplication::font();
    const auto restoreFont = qScopeGuard([&programFont] { QGuiApplication::setFont(programFont); });
    if (programFont.pointSizeF() <= 0 && programFont.pixelSize() > 0) {
        QFont inPoints = programFont;
        inPoints.setPointSizeF(programFont.pixelSize() * 72.0 / dialog.logicalDpiY());
        QGuiApplication::setFont(inPoints);
    }
    busy.reset();
    if (dialog.exec() != QDialog::Accepted)
        return;
    layoutChanged();
}

void ReportPreview::layoutChanged()
{
    m_document.setPageLayout(m_printer->pageLayout());
    m_preview->setResolution(m_printer->resolution());
    m_preview->updatePreview();
    updateNavigation();
}

void ReportPreview::askAndSaveToPdf()
{
    const QString suggested = QDir(QDir::homePath()).filePath(u"Картотека.pdf"_s);
    // Making the dialog reads the folder and its icons, which may take a while.
    std::optional<BusyCursor> busy(std::in_place);
    QFileDialog dialog(this, u"Сохранить в PDF"_s);
    dialog.setObjectName(u"saveToPdfDialog"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(u"Документы PDF (*.pdf)"_s);
    dialog.setDefaultSuffix(u"pdf"_s);
    dialog.setDirectory(QFileInfo(suggested).absolutePath());
    dialog.selectFile(suggested);
    fitFileDialogColumns(dialog);
    busy.reset();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString fileName = dialog.selectedFiles().value(0);
    if (!fileName.isEmpty())
        saveToPdf(fileName);
}

bool ReportPreview::saveToPdf(const QString &fileName)
{
    QString error;
    PdfOutcome outcome;
    {
        const BusyCursor busy(Qt::BusyCursor);
        PageProgressDialog progress(this, u"Сохранить в PDF"_s, m_document.pageCount(),
                                    m_progressDelay);
        outcome = writePdf(m_document, fileName, &error,
                           [&progress](int done, int total) { return progress.step(done, total); });
    }
    if (outcome == PdfOutcome::Failed) {
        showFailure(u"Сохранить в PDF"_s,
                    u"Файл «%1» не сохранён.\n%2"_s.arg(nativeName(fileName), error));
    }
    return outcome == PdfOutcome::Written;
}

void ReportPreview::showFailure(const QString &title, const QString &message)
{
    QMessageBox::warning(this, title, message);
}

void ReportPreview::updateNavigation()
{
    const int count = pageCount();
    const int current = currentPage();
    {
        const QSignalBlocker blocker(m_pageNumber);
        m_pageNumber->setRange(1, std::max(1, count));
        m_pageNumber->setValue(current);
    }
    const QLocale locale;
    m_pageNumber->setFixedWidth(
        m_pageNumber->fontMetrics().horizontalAdvance(QString::number(std::max(1, count) * 10))
        + 12);
    m_pageCountLabel->setText(u"из %1"_s.arg(count));
    m_zoomLabel->setText(QString(locale.toString(qRound(m_preview->zoomFactor() * 100)) + u" %"_s));
    m_firstPage->setEnabled(current > 1);
    m_previousPage->setEnabled(current > 1);
    m_nextPage->setEnabled(current < count);
    m_lastPage->setEnabled(current < count);
    for (QAction *action : m_viewModes->actions()) {
        const int index = int(m_viewModes->actions().indexOf(action));
        action->setChecked(index == int(m_preview->viewMode()));
    }
}

void fitFileDialogColumns(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(u"treeView"_s);
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!view || !model)
        return;
    // Qt's dialog sizes its columns for English sample texts. Once a folder is listed, every
    // column but the name gets the width its texts take, the name keeps room for about thirty
    // characters, and the dialog grows by what is missing, as far as the screen allows.
    auto fit = [&dialog, view, model] {
        QHeaderView *header = view->header();
        const QModelIndex root = view->rootIndex();
        const QFontMetrics metrics = view->fontMetrics();
        const int padding
            = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 12;
        int others = 0;
        for (int column = 1; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            int width = header->sectionSizeHint(column);
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QString text = model->index(row, column, root).data().toString();
                width = std::max(width, metrics.horizontalAdvance(text) + padding);
            }
            if (header->sectionSize(column) < width)
                header->resizeSection(column, width);
            others += header->sectionSize(column);
        }
        const int name = std::max(header->sectionSize(0), metrics.averageCharWidth() * 30);
        const int bar = view->verticalScrollBar()->sizeHint().width();
        const int missing = name + others + bar + 2 * view->frameWidth() - view->width();
        if (missing > 0) {
            const QRect screen = dialog.screen()->availableGeometry();
            const int width = std::min(dialog.width() + missing, screen.width());
            dialog.resize(width, dialog.height());
            if (dialog.isVisible() && dialog.frameGeometry().right() > screen.right())
                dialog.move(
                    std::max(screen.left(), screen.right() - dialog.frameGeometry().width()),
                    dialog.y());
        }
        header->resizeSection(0, std::max(name, view->viewport()->width() - others));
    };
    // After the view has taken in what the model listed.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog,
                     [&dialog, fit] { QTimer::singleShot(0, &dialog, fit); });
    fit();
}
