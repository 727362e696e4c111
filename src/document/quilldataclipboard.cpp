// Themes to the system clipboard as data-file text, and the listen-clipboard
// mode that turns every new clipboard content into a theme under a chosen one.

#include "quilldata.h"

#include "datafileformat.h"
#include "diagnostics.h"
#include "listenclipboardstartdialog.h"
#include "pictures.h"
#include "textutils.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QTextStream>
#include <QTime>

namespace {

// The time of day in a listened theme's name; blanks become zeros, so 9:05:07.
const char listenTimeForm[] = "%i:%2i:%2i";
const char listenImageForm[] = "<img src=\"%1\">";
const char listenImageFormat[] = "PNG";
// A clipboard image larger than this is not taken: its data URI would fill the
// document with hundreds of megabytes.
const qint64 largestListenImagePixels = qint64(4096) * 4096;

QuillData::ListenQuestion &listenQuestion()
{
    static QuillData::ListenQuestion question;
    return question;
}

// Without a GUI application there is no clipboard to use.
QClipboard *systemClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

QImage clipboardImage(const QVariant &value)
{
    if (value.type() == QVariant::Pixmap)
        return value.value<QPixmap>().toImage();
    return value.value<QImage>();
}

} // namespace

void QuillData::ListenDialogDeleter::operator()(ListenClipboardStartDialog *dialog) const
{
    delete dialog;
}

void QuillData::setListenQuestion(ListenQuestion question)
{
    listenQuestion() = std::move(question);
}

int QuillData::copyToClipboard(QuillItem *current, const MarkedTreeItemList *marked)
{
    emit storeEditBoxTextSignal();
    QuillItem *source = current;
    // The view keeps the list: themes deleted since are left out.
    const MarkedTreeItemList themes = marked ? checkedMarkedList(*marked) : MarkedTreeItemList();
    const bool useMarked = !themes.isEmpty();
    if (useMarked) {
        if (!askQuestion(tr("Copy marked themes to clipboard?"), mainWindow()))
            return WriteDone;
        source = themes.first();
    }
    if (!source) {
        assertReport(false, 18002, QStringLiteral("setCopyItem"));
        return WriteErrorBit;
    }
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly | QIODevice::Text);
    QString codecName = QLatin1String(defaultDataCodecName);
    const int flags = source == m_root ? 0 : int(WriteBranch);
    const int result = saveDataToStream(stream, source, useMarked ? &themes : nullptr, flags, nullptr, nullptr,
                                        QLatin1String(bufferFileName), nullptr, false, codecName, useMarked, false,
                                        false);
    stream.flush();
    if (result & ~WriteReferencesBit) {
        showError(tr("Internal error"), mainWindow());
        return result;
    }
    // The clipboard carries "#" single, like every text made in memory.
    unescapeHashSigns(text);
    if (QClipboard *clipboard = systemClipboard())
        clipboard->setText(text);
    return result;
}

bool QuillData::askListenChoice(const QString &infoText, ListenChoice &choice)
{
    if (listenQuestion())
        return listenQuestion()(infoText, choice);
    if (!m_listenDialog)
        m_listenDialog.reset(new ListenClipboardStartDialog(nullptr));
    m_listenDialog->setInfoText(infoText);
    if (m_listenDialog->exec() != QDialog::Accepted)
        return false;
    choice.templateText = m_listenDialog->templateText();
    choice.atTop = m_listenDialog->isTopChild();
    choice.plainTextOnly = m_listenDialog->isPlainTextOnly();
    return true;
}

int QuillData::setListenClipboard(bool on, QuillItem *target)
{
    if (!on) {
        showWarning(tr("Mode \"Listen clipboard\" is off"));
        stopListening();
        return 1;
    }
    const QString info = tr("Mode \"Listen clipboard\" is on.\nNew clipboard contents will be inserted in new "
                            "theme of current theme\n\"%1\"")
                             .arg(getThemeName(target));
    ListenChoice choice;
    if (!askListenChoice(info, choice))
        return 0;
    m_listenTemplate = choice.templateText;
    m_listenAtTop = choice.atTop;
    m_listenPlainTextOnly = choice.plainTextOnly;
    m_listenClipboardOn = true;
    // A link's own children would be data lost behind its mark: the mark takes them.
    QuillItem *mark = findMark(target);
    m_listenTarget = mark;
    m_listenTargetStamp = mark ? mark->stamp() : 0;
    // Only a document whose mode is on hears the clipboard at all.
    if (!m_clipboardConnection) {
        if (QClipboard *clipboard = systemClipboard()) {
            m_clipboardConnection = connect(clipboard, &QClipboard::changed, this, &QuillData::clipboardChanged);
            connectAssert(bool(m_clipboardConnection), 18067, "LinkListView101");
        }
    }
    return 1;
}

void QuillData::stopListening()
{
    m_listenClipboardOn = false;
    m_listenTarget = nullptr;
    if (m_clipboardConnection) {
        disconnect(m_clipboardConnection);
        m_clipboardConnection = QMetaObject::Connection();
    }
}

QuillItem *QuillData::listenTarget() const
{
    // Only compared until found in the tree: a deleted target is never followed.
    QuillItem *target = findItem(m_listenTarget);
    return target && target->stamp() == m_listenTargetStamp ? target : nullptr;
}

QString QuillData::listenThemeName(const QString &templateText, const QTime &time)
{
    const QString clock =
        zeroFillBlanks(QString::asprintf(listenTimeForm, time.hour(), time.minute(), time.second()));
    // The placeholder is the start dialog's default template.
    const QString placeholder = ListenClipboardStartDialog::tr("<Time>");
    QString name = templateText;
    name.replace(placeholder, clock, Qt::CaseInsensitive);
    return name;
}

void QuillData::clipboardChanged(QClipboard::Mode mode)
{
    // The selection changes with every mouse selection on X11; only copies count.
    if (!m_listenClipboardOn || !m_listenTarget || mode != QClipboard::Clipboard)
        return;
    QuillItem *target = listenTarget();
    if (!target) {
        stopListening();
        showWarning(tr("The theme that took the clipboard contents is gone. Mode \"Listen clipboard\" is off"),
                    mainWindow());
        emit listenClipboardStopped();
        return;
    }
    // A closed encrypted branch holds only its placeholders; another child would make it undecryptable.
    if (isInClosedCodedBranch(target))
        return;
    QClipboard *clipboard = systemClipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data)
        return;
    if (!m_listenPlainTextOnly && data->hasImage()) {
        const QImage image = clipboardImage(data->imageData());
        if (qint64(image.width()) * image.height() > largestListenImagePixels) {
            showWarning(tr("The clipboard image of %1 x %2 pixels is too large to be taken.")
                            .arg(image.width())
                            .arg(image.height()),
                        mainWindow(), true);
        } else if (!image.isNull()) {
            QString format = QLatin1String(listenImageFormat);
            const QString uri = imageToDataUri(image, format);
            if (!uri.isEmpty())
                addListenTheme(target, TextHtml, QString::fromLatin1(listenImageForm).arg(uri));
        }
    }
    // Foreign HTML is kept as data, as it came.
    if (!m_listenPlainTextOnly && data->hasHtml())
        addListenTheme(target, TextHtml, data->html());
    else if (data->hasText())
        addListenTheme(target, TextPlain, data->text());
}

void QuillData::addListenTheme(QuillItem *target, int type, const QString &text)
{
    // One clipboard content, one undo step.
    QuillItem *parent = findMark(target);
    if (!parent)
        return;
    beginEditTree();
    beginUndoSeries();
    QuillItem *theme = m_listenAtTop ? insertTopChild(parent, QString(), QString())
                                     : insertBottomChild(parent, QString(), QString());
    if (theme) {
        setThemeName(theme, escapeSystemThemeName(listenThemeName(m_listenTemplate, QTime::currentTime())));
        setThemeType(theme, type);
        setDescription(theme, text, true);
    }
    endUndoSeries();
    endEditTree(true);
}

QuillItem *QuillData::insertBottomChild(QuillItem *parent, const QString &name, const QString &text)
{
    if (!parent)
        return nullptr;
    beginEditTree();
    beginUndoSeries();
    QuillItem *theme = createTopChild(parent, name, text);
    if (theme && theme->nextSibling())
        moveItem(theme, parent->lastChild());
    endUndoSeries();
    endEditTree(true);
    return theme;
}

QuillItem *QuillData::reminderTheme()
{
    if (m_reminderThemeEnabled && m_reminderThemeItem)
        return m_reminderThemeItem;
    // Only a document of a main window keeps system themes.
    if (!m_companion)
        return nullptr;
    beginEditTree();
    QuillItem *theme = m_companion->createTopChild(m_companion->root(), m_reminderThemeName, QString());
    endEditTree(true);
    if (m_reminderThemeEnabled)
        m_reminderThemeItem = theme;
    return theme;
}
