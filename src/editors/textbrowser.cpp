/*
 * Shows a note's text read-only, after converting foreign HTML and giving SVG pictures their size.
 * setText() either shows the text at once or empties the view and starts a single-shot timer; the
 * timer, or a call that needs the text, such as textCursor() or copy(), then shows it. Cursor and
 * scroll positions given during the wait are kept in m_pending and applied once the text is in
 * place. Clicked links go through onClickOnURL(), and loadResource() decides which pictures are
 * read.
 */
#include "textbrowser.h"

#include "applicationservices.h"
#include "findlightdialog.h"
#include "foreignhtml.h"
#include "keyaction.h"
#include "lightfind.h"
#include "links.h"
#include "pictures.h"
#include "qmr.h"
#include "qmraction.h"
#include "settings.h"
#include "texttohtml.h"
#include "textutils.h"
#include "userevent.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSvgRenderer>

#include <cmath>

namespace {

const int defaultTabTenths = 30;
const QLatin1String pictureTag("<img ");
const QLatin1String svgSuffix("svg");

// The sides a picture's size in the text may ask for: a note must not be
// able to make the view allocate gigabytes.
const int largestPictureSide = 8192;
// The area needs a limit of its own: 8192 by 8192 passes the side limit but has four times this
// many pixels, so svgSize() halves both sides to 4096.
const qint64 largestPicturePixels = qint64(4096) * 4096;

// The schemes of resources the view reads itself; anything else, above all
// a web address, gives no resource: showing a note fetches nothing.
const char *const localSchemes[] = {"file", "qrc", "data"};

bool isLocalResource(const QUrl &url)
{
    // A relative address has no scheme to compare, so it must be accepted before the loop.
    if (url.isRelative())
        return true;
    for (const char *scheme : localSchemes) {
        if (url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The number after key ("height=" or "width=") in a query; -1 when there is
// no such key or no number after it.
int queryNumber(const QString &query, const QString &key)
{
    const int at = query.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return -1;
    int value = -1;
    const int start = at + key.size();
    // parseInt() gives back where it stopped; if that is still start, no number was read, and
    // value must not be used.
    return parseInt(query, &value, start) == start ? -1 : value;
}

// The size an SVG picture is drawn at: what the query asks for, one side
// alone keeping the picture's proportions; the default size where a side
// would be zero or the default size has no proportions to keep.
QSize svgSize(const QSize &defaultSize, const QString &query)
{
    const int height = queryNumber(query, QStringLiteral("height="));
    const int width = queryNumber(query, QStringLiteral("width="));
    const double defaultWidth = defaultSize.width();
    const double defaultHeight = defaultSize.height();
    // With a default size of 200 by 100, "height=50" alone gives 100 by 50, and "width=50" alone
    // gives 50 by 25. Both together are taken as they are, even if they distort the picture.
    QSize size = defaultSize;
    if (height >= 0 && width >= 0)
        size = QSize(width, height);
    else if (height >= 0 && defaultHeight > 0)
        size = QSize(roundFloatToInt(float(defaultWidth * height / defaultHeight)), height);
    else if (width >= 0 && defaultWidth > 0)
        size = QSize(width, roundFloatToInt(float(defaultHeight * width / defaultWidth)));
    // Catches a requested zero, as in "height=0", and a proportional side that was rounded down to
    // zero.
    if (size.width() <= 0 || size.height() <= 0)
        size = defaultSize;
    // The default size itself can be empty; the null size makes loadResource() leave the picture
    // to the base class.
    if (size.width() <= 0 || size.height() <= 0)
        return QSize();
    // The smaller of the two factors wins, so both limits hold and the proportions stay. 16384 by
    // 1024 has a side factor of 0.5 and an area factor of 1, and becomes 8192 by 512.
    const double sideScale = qMin(1.0, double(largestPictureSide) / qMax(size.width(), size.height()));
    const double areaScale = qMin(1.0, std::sqrt(double(largestPicturePixels) / (double(size.width()) * size.height())));
    const double scale = qMin(sideScale, areaScale);
    // The lower bound of 1 keeps a very thin picture from vanishing: 100000 by 1 would otherwise
    // be scaled to a height of 0.
    if (scale < 1.0)
        size = QSize(qMax(1, qRound(size.width() * scale)), qMax(1, qRound(size.height() * scale)));
    return size;
}

} // namespace

TextBrowser::TextBrowser(QWidget *parent, const char *name, QObject *owner)
    : QTextBrowser(parent)
{
    m_owner = owner ? owner : dynamic_cast<QObject *>(parentQuillhall(this));
    if (name)
        setObjectName(QLatin1String(name));
    m_waitTimer.setSingleShot(true);
    connectAssert(bool(connect(&m_waitTimer, &QTimer::timeout, this, &TextBrowser::onWaitSetTextTimer)), 92001,
                  "CTextBrowser1");
    connectAssert(bool(connect(this, &QTextBrowser::anchorClicked, this, &TextBrowser::onClickOnURL)), 92003,
                  "CTextBrowser3");
    setEditorTabStop(this, defaultTabTenths);

    // Every link comes to onClickOnURL, an anchor inside the text as well:
    // nothing is opened behind the program's back.
    setOpenExternalLinks(false);
    setOpenLinks(false);
    // The browser filters its own events, so that eventFilter() sees Tab and Backtab before the
    // view handles them.
    installEventFilter(this);

    struct Command
    {
        const char *name;
        int context;
        void (TextBrowser::*slot)();
        int code;
        const char *tag;
    };
    const Command ownCommands[] = {
        {"SelectAll", kacBaseEdit, &TextBrowser::selectAll, 92004, "a00292"},
        {"Find", kacBaseEdit, &TextBrowser::lightFind, 92005, "a00293"},
        {"FindNext", kacBaseEdit, &TextBrowser::lightFindNext, 92006, "a00295"},
        {"Copy", kacBaseEdit, &TextBrowser::copy, 92007, "a00297"},
    };
    const bool inMainWindow = belongsToWindow(this, dynamic_cast<QWidget *>(parentQuillhall(this)));
    for (const Command &command : ownCommands) {
        // In a main window the window's own commands serve the browser.
        if (inMainWindow)
            break;
        QmrAction *action = createAction(this, QLatin1String(command.name), command.context);
        // createAction() may hand back dummyAction(); such a command is left out, neither added
        // nor connected.
        if (action == dummyAction())
            continue;
        addAction(action);
        connectAssert(bool(connect(action, &QAction::triggered, this, command.slot)), command.code, command.tag);
    }
    QmrAction *wrap = createAction(this, QStringLiteral("WrapUnwrap"), kacWidget);
    if (wrap != dummyAction()) {
        addAction(wrap);
        connectAssert(bool(connect(wrap, &QAction::triggered, this, &TextBrowser::toggleLineWrap)), 92008, "a00291");
    }
    clear();
}

TextBrowser::~TextBrowser()
{
    deleteWidgetActions(this);
}

MainWindowHost *TextBrowser::ownerHost() const
{
    // Null when the owner is no MainWindowHost, and also after the owner is destroyed, because
    // m_owner is a QPointer. Callers pass the result on without testing it.
    return dynamic_cast<MainWindowHost *>(m_owner.data());
}

void TextBrowser::setTabStopWidth(int tenths)
{
    setEditorTabStop(this, tenths);
}

// QTextEdit's own textCursor() is not virtual, so this version runs only for calls made through
// TextBrowser. A call through a base class pointer would read the emptied view while a text waits.
QTextCursor TextBrowser::textCursor()
{
    ensureWaitingTextShown();
    return QTextBrowser::textCursor();
}

void TextBrowser::setCursorPosition(int position)
{
    if (isWaitingText()) {
        m_pending.cursor = position;
        return;
    }
    placeTextCursor<QTextBrowser>(this, position);
    // Drops a position kept from a wait, since the cursor now stands where the latest call put it.
    m_pending.cursor = PendingPositions::noCursor;
}

void TextBrowser::setScrollPosition(int value)
{
    if (isWaitingText()) {
        m_pending.scroll = value;
        return;
    }
    setScrollValue<QTextBrowser>(this, value);
    m_pending.scroll = PendingPositions::noScroll;
}

int TextBrowser::scrollPosition() const
{
    return verticalScrollBar()->value();
}

bool TextBrowser::findText(const QString &text, int count, QTextDocument::FindFlags flags)
{
    bool found = false;
    // Each search starts at the match before it, so the last result alone decides. With two
    // matches ahead and a count of 3, the third search fails and the answer is false, though the
    // second match stays selected.
    for (int i = 0; i < count; ++i)
        found = find(text, flags);
    if (found)
        ensureCursorVisible();
    return found;
}

void TextBrowser::showText(const QString &text)
{
    if (m_settings)
        setEditorTabStop(this, m_settings->iValue(sidDescriptionTab));
    if (!Qt::mightBeRichText(text)) {
        setPlainText(text);
        return;
    }
    // The sizes are added after the conversion, so they are worked out on the HTML that is really
    // shown.
    const QString html = addSvgSizeToImgSrc(convertForeignHtml(text, ownerHost(), 0));
    // A whole document keeps its own head; a fragment is wrapped in the program's header and a
    // body.
    if (hasHtmlTag(html))
        setHtml(html);
    else
        setHtml(htmlDocumentHeader() + QStringLiteral("<body>") + html + QStringLiteral("</body></html>"));
}

void TextBrowser::setText(const QString &text, bool internal)
{
    // A new text replaces one that still waits. The old timer is stopped so that its remaining
    // time does not count for the new text.
    if (m_textWaiting) {
        m_waitTimer.stop();
        m_textWaiting = false;
    }
    m_waitingText = text;
    if (m_waitingTime != 0 && !internal) {
        // Positions kept so far belong to the former text. A caller must therefore set cursor and
        // scroll position after setText(), not before it.
        m_pending.clear();
        const int limit = askIntSetting(this, sidDescriptionLengthNoWait, 0);
        // With a limit of 1000, a text of 1000 characters is shown at once and one of 1001 waits;
        // a picture makes a text of any length wait. With a limit of 0 every text that is not
        // empty waits.
        if (text.size() > limit || text.contains(pictureTag, Qt::CaseInsensitive)) {
            // Empties the view, so the former note does not stay visible under the new one's name
            // during the wait.
            showText(QString());
            m_waitTimer.start(m_waitingTime);
            m_textWaiting = true;
            return;
        }
    }
    showText(text);
    m_textWaiting = false;
}

void TextBrowser::showWaitingText()
{
    // Once the timer is stopped, isWaitingText() is false and positions take effect directly. The
    // kept positions must follow showText(), because they refer to the new document.
    m_waitTimer.stop();
    showText(m_waitingText);
    applyPendingPositions<QTextBrowser>(this, m_pending);
    m_textWaiting = false;
}

void TextBrowser::ensureWaitingTextShown()
{
    // Both tests count: after resetWaitingText() the timer may still run, but m_textWaiting is
    // false and the text must stay hidden.
    if (isWaitingText() && m_textWaiting)
        showWaitingText();
}

void TextBrowser::onWaitSetTextTimer()
{
    // A single-shot timer is already inactive when its signal arrives, so isWaitingText() would be
    // false here; only m_textWaiting can tell whether there is something to show.
    if (m_textWaiting)
        showWaitingText();
}

void TextBrowser::forceShowWaitingText()
{
    if (m_textWaiting)
        showWaitingText();
}

void TextBrowser::ensureTextVisible()
{
    ensureWaitingTextShown();
}

void TextBrowser::resetWaitingText()
{
    m_textWaiting = false;
}

QString TextBrowser::getMarkedText()
{
    assertReport(false, 35001, QStringLiteral("CTextBrowser::getMarkedText"));
    return QString();
}

void TextBrowser::clear()
{
    m_waitingText.clear();
    // Must be asked before the timer is stopped below, because isWaitingText() reads the timer.
    if (isWaitingText()) {
        m_pending.clear();
        m_textWaiting = false;
    }
    m_waitTimer.stop();
    QTextBrowser::clear();
}

void TextBrowser::append(const QString &text)
{
    // Without this the line would go into the emptied view and be overwritten when the wait ends.
    // The appended line does not become part of waitingText().
    ensureWaitingTextShown();
    QTextBrowser::append(text);
}

void TextBrowser::selectAll()
{
    ensureWaitingTextShown();
    QTextBrowser::selectAll();
}

void TextBrowser::paste()
{
    ensureWaitingTextShown();
    QTextBrowser::paste();
}

void TextBrowser::copy()
{
    ensureWaitingTextShown();
    QTextBrowser::copy();
}

void TextBrowser::cut()
{
    ensureWaitingTextShown();
    QTextBrowser::cut();
}

void TextBrowser::insert(const QString &text)
{
    // The call is reported, yet the text is still inserted.
    assertReport(false, 35003, QStringLiteral("CTextBrowser::insert"));
    ensureWaitingTextShown();
    insertPlainText(text);
}

void TextBrowser::toggleLineWrap()
{
    setLineWrap(lineWrapMode() == QTextEdit::NoWrap);
}

void TextBrowser::setLineWrap(bool wrap)
{
    setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    emit wordWrapToggled(wrap);
}

void TextBrowser::onClickOnURL(const QUrl &url)
{
    // An address that is only a fragment, such as "#part", stays inside the shown text and needs
    // no link handling.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    QString link = resolveLinkUrl(ownerHost(), url.toString());
    const QUrl resolved(link, QUrl::TolerantMode);
    // The path is cleaned before it goes on, so that "/notes/a/../b.txt" is handed over as
    // "/notes/b.txt".
    if (resolved.isLocalFile())
        link = fileUrlText(QDir::cleanPath(resolved.toLocalFile()));
    // Web and mail links open; a local file after a question that shows its
    // whole path; anything that would run, or another scheme, never.
    openUrlText(link, this);
}

void TextBrowser::clearDocument()
{
    // Empties only the document: m_waitingText and a running timer are left alone, so
    // waitingText() still gives the last text. clear() resets those too.
    document()->clear();
}

void TextBrowser::lightFind()
{
    m_findDialog = mainFindLightDialog();
    if (!m_findDialog)
        return;
    connectAssert(bool(connect(m_findDialog, &FindLightDialog::find, this, &TextBrowser::lightFindNext)), 92009,
                  "lightFind");
    m_findDialog->setReplaceMode(false);
    m_findDialog->show();
}

void TextBrowser::lightFindNext()
{
    // With no dialog yet, or nothing typed in it, the command opens the dialog instead of
    // searching.
    if (!m_findDialog || m_findDialog->findText().isEmpty()) {
        lightFind();
        return;
    }
    // textCursor() shows a waiting text first, so toPlainText() in the next step already holds it.
    // Swapping the two would search an empty view.
    QTextCursor cursor = textCursor();
    const bool found = selectNextOccurrence(cursor, document()->toPlainText(), m_findDialog->findText());
    window()->activateWindow();
    // A failed search leaves the user's cursor and selection as they were.
    if (found)
        setTextCursor(cursor);
}

void TextBrowser::openUrlByContext()
{
    // Uses the point that createContextMenu() stored, not the text cursor, which a right click
    // need not have moved to the link.
    openUrlAt(ownerHost(), cursorAtPoint(this, m_contextPoint));
}

void TextBrowser::copyUrlByContext()
{
    copyUrlAt(ownerHost(), cursorAtPoint(this, m_contextPoint));
}

bool TextBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return true;
    }
    return QTextBrowser::eventFilter(watched, event);
}

void TextBrowser::mouseMoveEvent(QMouseEvent *event)
{
    QTextBrowser::mouseMoveEvent(event);
    const QPoint point = viewport()->mapFromGlobal(event->globalPos());
    QTextCursor cursor = cursorForPosition(point);
    const QRect before = cursorRect(cursor);
    const bool onLine = point.y() >= before.top() && point.y() <= before.bottom();
    // cursorForPosition() gives the nearest gap between two characters. If the mouse is to the
    // right of that gap, the character under it is the following one, so the cursor steps over it:
    // gap at x 40, mouse at x 55, one step.
    if (point.y() > before.bottom() || (onLine && point.x() > before.right())) {
        // At the end of the document there is no further character, so there is no picture and the
        // old tooltip must go.
        if (!cursor.movePosition(QTextCursor::NextCharacter)) {
            setToolTip(QString());
            return;
        }
        // Past the end of a line the next character is on the next line.
        if (onLine && cursorRect(cursor).top() > point.y()) {
            setToolTip(QString());
            return;
        }
    }
    // The lookup works on a copy, so urlAt() gets the cursor as it was found.
    QTextCursor picture(cursor);
    setToolTip(imageFormatAt(picture).isImageFormat() ? urlAt(ownerHost(), cursor) : QString());
}

QMenu *TextBrowser::createContextMenu(const QPoint &position)
{
    // The standard menu wants document coordinates, while position belongs to the viewport: point
    // (10, 20) in a view scrolled down by 300 becomes (10, 320).
    const QPoint documentPoint = position + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QMenu *menu = createStandardContextMenu(documentPoint);
    const QTextCursor cursor = cursorAtPoint(this, position);
    QTextCursor pictureCursor(cursor);
    const bool picture = imageFormatAt(pictureCursor).isImageFormat();
    QTextCursor linkCursor(cursor);
    const bool link = !linkFormatAt(linkCursor).anchorHref().isEmpty();

    const auto addCommand = [this, menu](const char *name, const QString &text, void (TextBrowser::*slot)()) {
        QmrAction *action = createAction(menu, QLatin1String(name), kacBaseEdit);
        if (action == dummyAction())
            return;
        action->setText(text);
        connect(action, &QAction::triggered, this, slot);
        menu->addAction(action);
    };
    if (picture)
        addCommand("OpenImage", tr("Open image"), &TextBrowser::openUrlByContext);
    // A picture passes this test too, so the point is stored for "Open image" as well as for "Copy
    // path".
    if (picture || link) {
        addCommand("CopyPath", tr("Copy path"), &TextBrowser::copyUrlByContext);
        m_contextPoint = position;
    }
    return menu;
}

void TextBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(event->pos());
    // exec() returns only after the menu has closed, so the menu can be deleted right behind it.
    menu->exec(event->globalPos());
    delete menu;
}

QVariant TextBrowser::loadResource(int type, const QUrl &name)
{
    if (!isLocalResource(name))
        return QVariant();
    // Only a file address gives a path here. For relative, qrc and data addresses it is empty, the
    // test for an existing file fails, and the base class loads them.
    const QString path = name.toLocalFile();
    if (type != QTextDocument::ImageResource || !QFileInfo::exists(path) || QFileInfo(path).suffix() != svgSuffix)
        return QTextBrowser::loadResource(type, name);
    QSvgRenderer renderer;
    if (!renderer.load(path))
        return QTextBrowser::loadResource(type, name);
    // The wanted size travels in the address, as in a picture source ending in "?height=50";
    // toLocalFile() leaves that part out of the path.
    const QSize size = svgSize(renderer.defaultSize(), name.query());
    if (size.isEmpty())
        return QTextBrowser::loadResource(type, name);
    return QVariant(scaledImageFromFile(size.width(), size.height(), path));
}
