#pragma once

#include "controls/ReportDocument.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QActionGroup;
class QFileDialog;
class QLabel;
class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QSpinBox;
class ReportPageView;

// Told before each page is painted: pages done so far of all; answers false to stop there.
using PageProgress = std::function<bool(int done, int total)>;

// Paints the given pages (from 0; all when empty) one per sheet of the device, whose painter is
// already active. False when the progress asked to stop.
bool paintDocument(const ReportDocument &document, QPainter &painter, QPagedPaintDevice &device,
                   const QList<int> &pages = {}, const PageProgress &progress = {});

enum class PdfOutcome { Written, Cancelled, Failed };

// Writes every page to a PDF file with the document's page layout, titled with the document's
// title and made by the program. The file appears only whole: a cancelled or failed PDF leaves
// nothing behind, and a file of that name as it was. A failure says why in errorMessage, in
// Russian.
PdfOutcome writePdf(const ReportDocument &document, const QString &fileName,
                    QString *errorMessage = nullptr, const PageProgress &progress = {});

// The override cursor while an object lives, or until release().
class BusyCursor final
{
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    void release();

private:
    bool m_active = true;
};

// The print preview: a modal, maximised window showing the document's pages, with print, page
// set-up, zoom, the way pages are laid out, page navigation and saving to PDF. Printing and
// saving that take a while show their progress and can be stopped.
class ReportPreview final : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(ReportDocument &document, QWidget *parent = nullptr);
    ~ReportPreview() override;

    ReportPageView *previewWidget() const { return m_preview; }
    QPrinter *printer() const { return m_printer; }
    int pageCount() const;
    int currentPage() const; // from 1

    // Shows the window maximised and runs it modally.
    int exec() override;

    // What the commands do, also for a caller that has the file name already. A failure is told
    // in a message box; false when the file was not written, also when the user stopped it.
    bool saveToPdf(const QString &fileName);

    // How long printing or saving may take before its progress shows, in milliseconds.
    int progressDelay() const { return m_progressDelay; }
    void setProgressDelay(int milliseconds) { m_progressDelay = milliseconds; }

Q_SIGNALS:
    // The first pages are on the screen.
    void pagesShown();

private:
    void print();
    bool printPages(const QList<int> &pages);
    void pageSetup();
    void askAndSaveToPdf();
    void layoutChanged();
    void goToPage(int page);
    void updateNavigation();
    void showFailure(const QString &title, const QString &message);

    ReportDocument &m_document;
    QPrinter *const m_printer;
    ReportPageView *const m_preview;
    QSpinBox *const m_pageNumber;
    QLabel *const m_pageCountLabel;
    QLabel *const m_zoomLabel;
    QAction *m_firstPage = nullptr;
    QAction *m_previousPage = nullptr;
    QAction *m_nextPage = nullptr;
    QAction *m_lastPage = nullptr;
    QActionGroup *m_viewModes = nullptr;
    int m_progressDelay = 500;
};

// Makes Qt's own file dialog wide enough to show its detail view's columns (size, type, date)
// whole once a folder is listed, within the screen. Does nothing to a native dialog.
void fitFileDialogColumns(QFileDialog &dialog);
