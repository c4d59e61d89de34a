#include "mainwindow/Application.h"

#include "controls/Skin.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTranslator>

namespace {

// Alt with a letter is a menu or button mnemonic, never text. With the Latin layout active, the
// key of a Cyrillic mnemonic matches no shortcut, and an edit would take the Latin letter as
// typed text. Ctrl+Alt is left alone: some layouts type with it.
class NoAltTyping final : public QObject
{
public:
    explicit NoAltTyping(QObject *parent)
        : QObject(parent)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !takesText(watched))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if (!modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::ControlModifier))
            return false;
        const QString text = key->text();
        return !text.isEmpty() && text.front().isPrint();
    }

private:
    static bool takesText(QObject *watched)
    {
        if (qobject_cast<QLineEdit *>(watched) || qobject_cast<QAbstractSpinBox *>(watched)
            || qobject_cast<QTextEdit *>(watched) || qobject_cast<QPlainTextEdit *>(watched))
            return true;
        const auto *combo = qobject_cast<QComboBox *>(watched);
        return combo && combo->isEditable();
    }
};

} // namespace

void useRussianSystemLocale()
{
    // On Unix, Qt takes its system locale from LC_ALL (before LC_NUMERIC, LC_TIME and the other
    // categories, and LANG), reading them once. LC_ALL is Russian only while Qt reads it here: the
    // C library, which the application object sets up later from the same variables, and any
    // child process keep the session's own.
    const QByteArray name = "LC_ALL";
    const bool wasSet = qEnvironmentVariableIsSet(name.constData());
    const QByteArray was = qgetenv(name.constData());
    qputenv(name.constData(), "ru_RU.UTF-8");
    (void)QLocale::system();
    if (wasSet)
        qputenv(name.constData(), was);
    else
        qunsetenv(name.constData());
}

void setUpApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral("Кельвора"));
    app.setApplicationVersion(QStringLiteral("0.0"));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);

    auto *translator = new QTranslator(&app);
    if (translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    app.installEventFilter(new NoAltTyping(&app));

    Skin::applyOpus(app);
}
