/*
 * Edits one address, either together with the label of a link in a rich text editor or alone for a
 * picture. For a link, readLinkAtCursor stores the range and fills the fields, and applyLink later
 * replaces that same range, so the document must not change in between. Each change of the link
 * text runs linkChanged, which sets the mark and, for a link, the direction and icon of the
 * relative button. convertLink and linkFileExists both build on the base folder, so setBaseFolder
 * has to come before them. In picture mode m_editor stays null and the methods that touch the
 * editor return at once.
 */
#include "richtexturlpropertydialog.h"

#include "correctedrichtextedit.h"
#include "filedialogs.h"
#include "foreignhtml.h"
#include "iconfaces.h"
#include "pixmapedlabel.h"
#include "qmr.h"
#include "qmyboxlayout.h"
#include "textutils.h"
#include "urlpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QUrl>

namespace {

const int fieldMinimumWidth = 250;
// A line edit holds one line, so a break inside a link's label is shown as the two characters
// backslash and n; readLinkAtCursor writes them and applyLink turns them into a real break.
const QLatin1String escapedLineFeed("\\n");
const QLatin1String lineBreak("<br>");

bool endsWithSeparator(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

// Prepares a path for appending to the base folder, which already ends in a separator. A path made
// of separators alone comes back empty, which the callers take as no file.
QString withoutLeadingSeparators(QString path)
{
    while (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    return path;
}

// Inside a paragraph charFormat describes the character before the position, so position 6 tells
// the link of the character between 5 and 6. The probe is a separate cursor, which leaves the
// caller's selection alone.
QString targetAt(const QTextCursor &cursor, int position)
{
    QTextCursor probe(cursor.document());
    probe.setPosition(position);
    return probe.charFormat().anchorHref();
}

} // namespace

QString imageFileNameOfUrl(const QString &link)
{
    const QString name = urlFromText(link).fileName(QUrl::FullyDecoded);
    // The format list holds lower-case names, so "photo.PNG" is looked up as "png", while the name
    // returned keeps its capitals.
    const QByteArray suffix = QFileInfo(name).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || !QImageReader::supportedImageFormats().contains(suffix))
        return QString();
    return name;
}

RichTextURLPropertyDialog::RichTextURLPropertyDialog(QWidget *parent, bool pictureMode)
    : Dialog(parent, nullptr, false)
    , m_pictureMode(pictureMode)
{
    setModal(true);
    setWindowTitle(pictureMode ? tr("Set Image") : tr("Set URL"));
    // A parent of another type also gives null here, and then readLinkAtCursor and applyLink do
    // nothing.
    if (!pictureMode)
        m_editor = qobject_cast<CorrectedRichTextEdit *>(parent);

    m_labelEdit = new QLineEdit(this);
    m_labelEdit->setMinimumWidth(fieldMinimumWidth);
    m_linkEdit = new QLineEdit(this);
    m_linkEdit->setMinimumWidth(fieldMinimumWidth);
    m_labelState = new PixmapedLabel;
    m_linkState = new PixmapedLabel;
    m_openButton = new QPushButton(tr("Open file"), this);
    m_relativeButton = new QPushButton(tr("Relative"), this);
    m_okButton = new QPushButton(tr("Ok"), this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(tr("Cancel"), this);

    auto *layout = new QMyVBoxLayout(true);
    if (!pictureMode) {
        auto *labelRow = new QMyHBoxLayout(false);
        labelRow->addWidget(new QLabel(tr("Label:"), this));
        labelRow->addWidget(m_labelEdit);
        labelRow->addWidget(m_labelState);
        layout->addLayout(labelRow);
    } else {
        m_labelEdit->hide();
        // In this mode the mark is in no layout that would give it a parent, so the dialog has to
        // become its owner here.
        m_labelState->setParent(this);
        m_labelState->hide();
    }
    auto *linkRow = new QMyHBoxLayout(false);
    linkRow->addWidget(new QLabel(tr("Link:"), this));
    linkRow->addWidget(m_linkEdit);
    linkRow->addWidget(m_linkState);
    layout->addLayout(linkRow);
    auto *fileRow = new QMyHBoxLayout(false);
    fileRow->addStretch();
    fileRow->addWidget(m_openButton);
    if (!pictureMode)
        fileRow->addWidget(m_relativeButton);
    else
        m_relativeButton->hide();
    layout->addLayout(fileRow);
    auto *buttons = new QMyHBoxLayout(false);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    setLayout(layout);

    connectAssert(bool(connect(m_linkEdit, &QLineEdit::textChanged, this, &RichTextURLPropertyDialog::linkChanged)),
                  15019, "RichTextURLPropertyDialog1");
    connectAssert(bool(connect(m_openButton, &QPushButton::released, this, &RichTextURLPropertyDialog::openFile)),
                  15020, "RichTextURLPropertyDialog2");
    connectAssert(bool(connect(m_relativeButton, &QPushButton::released, this,
                               &RichTextURLPropertyDialog::setRelative_absolute)),
                  15021, "RichTextURLPropertyDialog3");
    connectAssert(bool(connect(m_labelEdit, &QLineEdit::textChanged, this, &RichTextURLPropertyDialog::faceChanged)),
                  15022, "RichTextURLPropertyDialog4");
    connectAssert(bool(connect(m_okButton, &QPushButton::released, this, &RichTextURLPropertyDialog::accept)), 15023,
                  "RichTextURLPropertyDialog5");
    connectAssert(bool(connect(m_cancelButton, &QPushButton::released, this, &RichTextURLPropertyDialog::reject)),
                  15024, "RichTextURLPropertyDialog6");
    resize(minimumSizeHint());
}

// Reads the mark itself, so the answer is as recent as the last run of faceChanged.
bool RichTextURLPropertyDialog::labelIsCorrect() const
{
    return m_labelState->state();
}

bool RichTextURLPropertyDialog::linkIsCorrect() const
{
    return m_linkState->state();
}

void RichTextURLPropertyDialog::showEvent(QShowEvent *event)
{
    m_linkEdit->setFocus();
    Dialog::showEvent(event);
}

// In link mode Ok does nothing while the label is blank, and the dialog stays open. The link mark
// is not asked, so an address whose file does not exist can still be accepted.
void RichTextURLPropertyDialog::accept()
{
    if (m_pictureMode || m_labelState->state())
        QDialog::accept();
}

void RichTextURLPropertyDialog::faceChanged()
{
    if (!m_pictureMode)
        m_labelState->setState(!isBlankText(m_labelEdit->text()));
}

void RichTextURLPropertyDialog::linkChanged()
{
    const QString text = m_linkEdit->text();
    const QUrl url = urlFromText(text);
    if (!url.isValid() || url.isEmpty()) {
        m_linkState->setState(false);
        return;
    }
    // A picture address is judged by its suffix alone; the file is not looked for.
    if (m_pictureMode) {
        m_linkState->setState(!imageFileNameOfUrl(text).isEmpty());
        return;
    }
    // A valid address that is not local, such as a web page, counts as correct without a lookup.
    // It has no relative form, so the button is disabled and loses its icon.
    m_linkState->setState(true);
    m_relativeButton->setEnabled(url.isLocalFile());
    if (!url.isLocalFile()) {
        m_relativeButton->setIcon(QIcon());
        return;
    }
    const QString path = urlToLocalPath(url);
    m_linkState->setState(linkFileExists(path));
    // This has to come before convertLink(true), which picks its branch by the mode. An absolute
    // path sets the mode to true, so that the button offers "Relative".
    setRelativeMode(!QDir::isRelativePath(path));
    // The icon tells whether a click would succeed. The call must only check: a real conversion
    // would change the text and start linkChanged again.
    m_relativeButton->setIcon(createIcon(convertLink(true) ? QStringLiteral(":/Correct")
                                                           : QStringLiteral(":/ErrorSmall"),
                                         1));
}

bool RichTextURLPropertyDialog::linkFileExists(const QString &path) const
{
    if (!urlFromText(path).isLocalFile())
        return false;
    QString file = path;
    if (QDir::isRelativePath(file)) {
        file = withoutLeadingSeparators(file);
        // With nothing left, the base folder itself would be tested and would pass as the target.
        if (file.isEmpty())
            return false;
        // With the base folder "/home/doc/", the path "../img/a.png" is looked up as
        // "/home/img/a.png".
        file = QDir::cleanPath(m_baseFolder + file);
    }
    return QFile::exists(file);
}

// An empty folder means the current directory, and a relative one is made absolute. cleanPath
// drops a trailing separator except at a root, so one is added only where it is lacking:
// "/home/doc" becomes "/home/doc/" and "/" stays as it is.
void RichTextURLPropertyDialog::setBaseFolder(const QString &folder)
{
    QString base = folder.isEmpty() ? QDir::currentPath()
                                    : (QDir::isRelativePath(folder) ? QFileInfo(folder).absoluteFilePath() : folder);
    base = QDir::cleanPath(base);
    if (!endsWithSeparator(base))
        base += QLatin1Char('/');
    m_baseFolder = base;
}

QString RichTextURLPropertyDialog::imageLink() const
{
    return m_pictureMode ? m_linkEdit->text() : QString();
}

// The mode is the direction of the next conversion, not the present form: true means that the
// field holds an absolute path which can be made relative.
void RichTextURLPropertyDialog::setRelativeMode(bool relative)
{
    if (m_pictureMode)
        return;
    m_relativeMode = relative;
    m_relativeButton->setText(relative ? tr("Relative") : tr("Absolute"));
}

bool RichTextURLPropertyDialog::convertLink(bool checkOnly)
{
    if (m_pictureMode)
        return false;
    const QUrl url = urlFromText(m_linkEdit->text());
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    if (m_relativeMode) {
        // Since the base ends in a separator, "/home/doc/" does not match a file in "/home/docs/",
        // and cutting off its length leaves no leading separator: "/home/doc/img/a.png" becomes
        // "img/a.png".
        if (m_baseFolder.isEmpty() || !path.startsWith(m_baseFolder, fileNameCaseSensitivity()))
            return false;
        if (!checkOnly) {
            // setText runs linkChanged before it returns, and that sets the mode from the new
            // text; the mode is therefore set after it, so that the next click goes the other way.
            m_linkEdit->setText(path.mid(m_baseFolder.size()));
            setRelativeMode(false);
        }
        return true;
    }
    if (withoutLeadingSeparators(path).isEmpty())
        return false;
    if (!checkOnly) {
        m_linkEdit->setText(QDir::cleanPath(m_baseFolder + path));
        setRelativeMode(true);
    }
    return true;
}

void RichTextURLPropertyDialog::setRelative_absolute()
{
    convertLink(false);
}

void RichTextURLPropertyDialog::openFile()
{
    // The first choice starts in the base folder, later ones in the folder of the file chosen
    // last.
    if (m_lastFolder.isEmpty())
        m_lastFolder = m_baseFolder;
    QString chosen;
    if (m_pictureMode) {
        const QString name = QUrl(m_linkEdit->text()).fileName(QUrl::FullyDecoded);
        const QString start = name.isEmpty() ? m_lastFolder : m_lastFolder + QLatin1Char('/') + name;
        QStringList patterns;
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            patterns << QLatin1String("*.") + QString::fromLatin1(format);
        chosen = askOpenFileName(this, tr("Open image"), start,
                                 tr("Image file") + QLatin1String(" (") + patterns.join(QLatin1Char(' '))
                                     + QLatin1Char(')'));
    } else {
        // Files without a dot are files too.
        chosen = askOpenFileName(this, tr("Open File"), m_lastFolder, tr("Any file") + QLatin1String(" (*)"));
    }
    // A cancelled choice leaves the fields and the remembered folder as they were.
    if (chosen.isEmpty())
        return;
    m_lastFolder = QFileInfo(chosen).absolutePath();
    m_linkEdit->setText(chosen);
    // A label already given is kept. An empty one gets the name without its last suffix:
    // "notes.old.txt" gives "notes.old".
    if (!m_pictureMode && m_labelEdit->text().isEmpty()) {
        m_labelEdit->setText(QFileInfo(chosen).completeBaseName());
        m_labelEdit->setFocus();
        m_labelEdit->selectAll();
    }
    m_okButton->setFocus();
}

void RichTextURLPropertyDialog::readLinkAtCursor()
{
    if (!m_editor)
        return;
    QTextCursor cursor = m_editor->textCursor();
    m_linkPosition = cursor.position();
    m_linkAnchor = cursor.anchor();
    const QTextCharFormat format = cursor.charFormat();
    if (format.isAnchor()) {
        const QString target = format.anchorHref();
        // Only a bare cursor is widened to the whole link; a selection made by the user stays the
        // range to replace. For a link from 5 to 9 inside a paragraph and the cursor at 7, start
        // goes down to 5 and end up to 9.
        if (m_linkPosition == m_linkAnchor && !target.isEmpty()) {
            int start = m_linkPosition;
            while (start > 0 && targetAt(cursor, start) == target)
                --start;
            // The character count includes the closing paragraph separator, so the last valid
            // position is one less.
            const int last = m_editor->document()->characterCount() - 1;
            int end = m_linkPosition;
            while (end < last && targetAt(cursor, end + 1) == target)
                ++end;
            m_linkAnchor = start;
            m_linkPosition = end;
            if (start != end) {
                cursor.setPosition(start);
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                m_editor->setTextCursor(cursor);
            }
        }
        m_labelEdit->setText(selectedPlainText(cursor).replace(QLatin1Char('\n'), escapedLineFeed));
        m_linkEdit->setText(urlToLocalPath(QUrl(target, QUrl::TolerantMode)));
    } else {
        m_labelEdit->setText(selectedPlainText(cursor));
        m_linkEdit->setText(QString());
    }
    // setText emits no signal when the text stays the same, so both marks are brought up to date
    // explicitly.
    linkChanged();
    faceChanged();
}

// Relies on the positions stored by readLinkAtCursor. When they are equal nothing is removed, and
// the link is inserted at the editor's present cursor.
void RichTextURLPropertyDialog::applyLink()
{
    if (!m_editor)
        return;
    const QString href = urlFromText(m_linkEdit->text()).toString().toHtmlEscaped();
    // The label is text, with "\n" for a line break: nothing of it is markup.
    const QString label = m_labelEdit->text().toHtmlEscaped().replace(escapedLineFeed, lineBreak);
    // Escaping came before the break was put in, so the break stays a tag while the rest stays
    // text: a label typed as A<B\nC shows "A<B" and, on the next line, "C".
    const QString html = QLatin1String("<a href=\"") + href + QLatin1String("\">") + label + QLatin1String("</a>");
    QTextCursor cursor = m_editor->textCursor();
    const int start = qMin(m_linkPosition, m_linkAnchor);
    const int end = qMax(m_linkPosition, m_linkAnchor);
    // The old text goes and the link comes in one step, which one undo takes back.
    cursor.beginEditBlock();
    if (start != end) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // Inserting HTML can change the format of the paragraph, so its alignment and margins are
    // saved here and put back afterwards.
    const QTextBlockFormat block = cursor.blockFormat();
    cursor.insertHtml(html);
    cursor.setBlockFormat(block);
    cursor.endEditBlock();
    m_editor->setTextCursor(cursor);
    m_editor->setTouched();
}
