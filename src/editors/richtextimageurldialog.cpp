/*
 * Replaces, resizes, inserts or deletes pictures in a rich editor's document, one at a time.
 * showCurrentPicture reads the selection into three parallel lists; neither the constructor nor
 * showEvent does so, so it has to run first. The path field, check box and width box hold the
 * pending edit and feed the preview through linkChanged. applyCurrent writes that edit into the
 * document and drops the first list entries, and applyAndAdvance moves on or closes the dialog
 * once the lists are empty. m_sourceState is handed from method to method and decides when the
 * Auto button is offered, so the order of these calls matters.
 */
#include "richtextimageurldialog.h"

#include "applicationservices.h"
#include "correctedrichtextedit.h"
#include "diagnostics.h"
#include "filedownloader.h"
#include "iconfaces.h"
#include "pictures.h"
#include "qcheckedtoolbutton.h"
#include "qmr.h"
#include "qmyboxlayout.h"
#include "richtexturlpropertydialog.h"
#include "settings.h"
#include "texttohtml.h"
#include "textutils.h"
#include "urlpaths.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include <cmath>

namespace {

const QLatin1String dataImage("data:image");
const QLatin1String relativePrefix("./");
const QLatin1String blankParagraph("<div>&nbsp;</div>");
const int pathMinimumWidth = 250;
const int previewWidth = 500;
const int previewHeight = 400;
const int smallestWidth = 10;
const int pinSide = 16;
const int maxNameLength = 100;

} // namespace

// Takes the part after the last slash, then filters single characters; a backslash gets that far
// where it is no folder separator. The dots go last, so a removed control character cannot leave
// one in front. The result is empty for "..", and cleanBaseName and takeDownloadedPicture then put
// in a random name.
QString sanitizedPictureName(const QString &name)
{
    QString clean = QFileInfo(name).fileName();
    QString kept;
    for (const QChar c : qAsConst(clean)) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c != QLatin1Char('/') && c != QLatin1Char('\\'))
            kept += c;
    }
    while (kept.startsWith(QLatin1Char('.')))
        kept.remove(0, 1);
    // A name of 120 characters ending in ".jpeg" keeps its first 95, then gets the dot and the 4
    // of the suffix back, 100 in all.
    if (kept.size() > maxNameLength) {
        const QString suffix = QFileInfo(kept).suffix().left(10);
        kept = kept.left(maxNameLength - suffix.size() - 1) + QLatin1Char('.') + suffix;
    }
    return kept;
}

MyDoubleSpinBox::MyDoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
}

// m_localCopyDir starts at a path not expected to exist, because chooseImageSource asks exists()
// to learn whether a folder was picked.
RichTextImageURLDialog::RichTextImageURLDialog(CorrectedRichTextEdit *editor)
    : Dialog(nullptr, nullptr, true)
    , m_editor(editor)
    , m_localCopyDir(QDir(QDir::rootPath() + QLatin1String("quillmere-no-folder-chosen")))
{
    setWindowTitle(tr("Manage image"));
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setReadOnly(true);
    m_pathEdit->setMinimumWidth(pathMinimumWidth);
    m_openButton = new QPushButton(tr("Open image"), this);
    m_openButton->setDefault(true);
    m_deleteButton = new QPushButton(tr("Delete image"), this);
    m_autoButton = new QPushButton(tr("Auto"), this);
    m_autoButton->setEnabled(false);
    const QFontMetrics metrics(font());
    int captionWidth = 0;
    for (const QString &caption : {tr("Load all"), tr("Delete all"), tr("Auto")})
        captionWidth = qMax(captionWidth, metrics.horizontalAdvance(caption));
    m_autoButton->setMinimumWidth(captionWidth + 3 * metrics.horizontalAdvance(QLatin1Char('W')));
    m_pinButton = new QCheckedToolButton;
    m_widthCheck = new QCheckBox(tr("Width"), this);
    m_widthBox = new MyDoubleSpinBox(this);
    m_widthBox->setRange(0.1, 999.99);
    m_widthBox->setSingleStep(0.1);
    m_widthBox->setDecimals(2);
    m_widthBox->setSuffix(QStringLiteral("%"));
    // A typed value out of range becomes the nearest bound; the default mode would bring back the
    // previous value.
    m_widthBox->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_widthBox->setEnabled(false);
    m_okButton = new QPushButton(tr("Ok"), this);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_preview = new QTextEdit(this);
    m_preview->setReadOnly(true);
    m_preview->setMinimumSize(previewWidth, previewHeight);
    updatePinIcons();

    auto *group = new QGroupBox(this);
    auto *groupRow = new QMyHBoxLayout(false);
    groupRow->addWidget(m_pinButton);
    groupRow->addWidget(m_widthCheck);
    groupRow->addWidget(m_widthBox);
    group->setLayout(groupRow);
    auto *pathRow = new QMyHBoxLayout(false);
    pathRow->addWidget(new QLabel(tr("Path:"), this));
    pathRow->addWidget(m_pathEdit);
    pathRow->addWidget(m_openButton);
    pathRow->addWidget(m_deleteButton);
    pathRow->addWidget(m_autoButton);
    pathRow->addWidget(group);
    auto *buttons = new QMyHBoxLayout(false);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    auto *layout = new QMyVBoxLayout(true);
    layout->addLayout(pathRow);
    layout->addLayout(buttons);
    layout->addWidget(m_preview);
    setLayout(layout);

    // Slots run in the order they are connected: Open leaves delete mode before setImage starts,
    // while Ok and Cancel do their work first. The width box also signals when code sets a new
    // value, so loading another picture can end delete mode too.
    const auto check = [](bool ok, int code, const char *tag) { connectAssert(ok, code, tag); };
    check(bool(connect(m_openButton, &QPushButton::released, this, &RichTextImageURLDialog::clearDelPressed)), 0,
          "RichTextImageURLDialog open");
    check(bool(connect(m_openButton, &QPushButton::released, this, &RichTextImageURLDialog::setImage)), 0,
          "RichTextImageURLDialog open");
    check(bool(connect(m_deleteButton, &QPushButton::released, this, &RichTextImageURLDialog::delImage)), 0,
          "RichTextImageURLDialog delete");
    check(bool(connect(m_autoButton, &QPushButton::released, this, &RichTextImageURLDialog::setAuto)), 0,
          "RichTextImageURLDialog auto");
    check(bool(connect(m_widthCheck, &QCheckBox::toggled, this, &RichTextImageURLDialog::addWidthChanged)), 0,
          "RichTextImageURLDialog width");
    check(bool(connect(m_widthCheck, &QCheckBox::toggled, this, &RichTextImageURLDialog::clearDelPressed)), 0,
          "RichTextImageURLDialog width");
    check(bool(connect(m_widthBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                       &RichTextImageURLDialog::linkChanged)),
          0, "RichTextImageURLDialog width box");
    check(bool(connect(m_widthBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                       &RichTextImageURLDialog::clearDelPressed)),
          0, "RichTextImageURLDialog width box");
    check(bool(connect(m_okButton, &QPushButton::released, this, &RichTextImageURLDialog::accept)), 0,
          "RichTextImageURLDialog ok");
    check(bool(connect(m_okButton, &QPushButton::released, this, &RichTextImageURLDialog::clearDelPressed)), 0,
          "RichTextImageURLDialog ok");
    check(bool(connect(m_cancelButton, &QPushButton::released, this, &RichTextImageURLDialog::reject)), 0,
          "RichTextImageURLDialog cancel");
    check(bool(connect(m_cancelButton, &QPushButton::released, this, &RichTextImageURLDialog::clearDelPressed)), 0,
          "RichTextImageURLDialog cancel");
    check(bool(connect(m_pinButton, &QToolButton::released, this, &RichTextImageURLDialog::onPin)), 0,
          "RichTextImageURLDialog pin");
    check(bool(connect(m_pinButton, &QToolButton::released, this, &RichTextImageURLDialog::clearDelPressed)), 0,
          "RichTextImageURLDialog pin");
    resize(minimumSizeHint());
}

RichTextImageURLDialog::~RichTextImageURLDialog() = default;

void RichTextImageURLDialog::updatePinIcons()
{
    const int side = qRound(pinSide * interfaceScale());
    m_pinButton->setIconSize(QSize(side, side));
    m_pinButton->setIcon(createIcon(m_pinButton->checkedState ? QStringLiteral(":/DownPin")
                                                               : QStringLiteral(":/FreePin")));
}

// With the folder "/docs", "/docs/img/a.png" becomes "./img/a.png"; the slash added to the prefix
// keeps "/docs2/a.png" out. Other paths come back unchanged.
QString RichTextImageURLDialog::relativeSource(const QString &path) const
{
    const QString folder = m_editor->documentFolder();
    if (folder.isEmpty())
        return path;
    const QString prefix = folder + QLatin1Char('/');
    if (path.startsWith(prefix, fileNameCaseSensitivity()))
        return relativePrefix + path.mid(prefix.size());
    return path;
}

// Resolves only a leading "./"; "img/a.png" would stay as it is, which is why editorSource puts
// the prefix back.
QString RichTextImageURLDialog::absoluteSource(const QString &path) const
{
    const QString folder = m_editor->documentFolder();
    if (!folder.isEmpty() && path.startsWith(relativePrefix))
        return folder + QLatin1Char('/') + path.mid(relativePrefix.size());
    return path;
}

// Remembers the text as well, since a data URI is shown only as "data:image" and editorSource
// needs the whole. Each call overwrites it, so the result has to go into the path field.
QString RichTextImageURLDialog::displaySource(const QString &text)
{
    m_fullSource = text;
    const QUrl url = urlFromText(text);
    if (url.isLocalFile())
        return QDir::cleanPath(url.toLocalFile());
    if (text.startsWith(dataImage))
        return dataImage;
    return text;
}

QString RichTextImageURLDialog::editorSource(const QString &text) const
{
    const QUrl url = urlFromText(text);
    if (url.isLocalFile()) {
        // cleanPath strips a leading "./", so "./img/a.png" is "img/a.png" here and needs the
        // prefix again.
        const QString path = QDir::cleanPath(url.toLocalFile());
        return QDir::isRelativePath(path) ? relativePrefix + path : path;
    }
    if (text == dataImage)
        return m_fullSource;
    return text;
}

QImage RichTextImageURLDialog::loadSource(const QString &source) const
{
    QImage image;
    if (source.startsWith(dataImage))
        image.loadFromData(dataUriToBytes(source));
    else
        image.load(m_editor->picturePath(source));
    return image;
}

// Entry 0 of each list is the current picture. The lists are refilled only when empty, so a call
// after an entry was dropped moves on to the next picture.
void RichTextImageURLDialog::showCurrentPicture()
{
    if (m_imageSources.isEmpty()) {
        // Without pictures, applyCurrent replaces what lies between these two positions.
        const QTextCursor cursor = m_editor->textCursor();
        m_visitCursorPosition = cursor.position();
        m_visitAnchorPosition = cursor.anchor();
        m_editor->imagesInSelection(m_imageSources, m_imagePositions, m_imageWidths);
        if (m_imageSources.isEmpty()) {
            m_pathEdit->clear();
            // A pressed pin carries the width and the check box over to the next picture, here and
            // below.
            if (!m_pinButton->checkedState) {
                m_widthBox->setValue(100);
                m_widthCheck->setChecked(false);
            }
            m_naturalWidth = 0;
            addWidthChanged();
            return;
        }
    }
    const QString source = m_imageSources.first();
    m_pathEdit->setText(displaySource(absoluteSource(source)));
    const QImage image = loadSource(source);
    const int width = m_imageWidths.first();
    // The base of the percentage. For a picture that cannot be read it is the width from the
    // document, so that 100 % gives that width back.
    m_naturalWidth = image.isNull() ? width : image.width();
    if (!m_pinButton->checkedState) {
        // A width of 250 on a picture of 1000 pixels shows as 25 %.
        if (width > 0) {
            m_widthBox->setValue(image.isNull() || m_naturalWidth <= 0 ? 100 : width * 100.0 / m_naturalWidth);
            m_widthCheck->setChecked(true);
        } else {
            m_widthBox->setValue(100);
            m_widthCheck->setChecked(false);
        }
    }
    // The setters above signal only on a change, so the preview is refreshed here in any case.
    addWidthChanged();
}

void RichTextImageURLDialog::addWidthChanged()
{
    setAutoButton(false, tr("Auto"));
    m_widthBox->setEnabled(m_widthCheck->isChecked());
    linkChanged();
}

void RichTextImageURLDialog::linkChanged()
{
    showPreview(editorSource(m_pathEdit->text()), false);
}

void RichTextImageURLDialog::clearDelPressed()
{
    setAutoButton(false, tr("Auto"));
    setDeleteMode(false);
}

void RichTextImageURLDialog::setAutoButton(bool enabled, const QString &caption)
{
    if (!caption.isEmpty())
        m_autoButton->setText(caption);
    m_autoButton->setEnabled(enabled);
}

void RichTextImageURLDialog::showPreview(const QString &path, bool fitToView)
{
    const QString absolute = absoluteSource(path);
    if (absolute.isEmpty()) {
        m_preview->clear();
        return;
    }
    const QImage image = loadSource(absolute);
    const QString source = absolute.toHtmlEscaped();
    // 0 picks the tag without a size; a checked width with a natural width of 0 ends there too.
    int width = 0;
    if (m_widthCheck->isChecked()) {
        // Rounds to the nearest pixel: 33.33 % of 500 is 166.65 and gives 167. When fitting, this
        // gives way to the room between the margins, and a small picture is not enlarged.
        width = int(std::floor(m_widthBox->value() * m_naturalWidth / 100 + 0.5));
        if (fitToView && !image.isNull()) {
            const QMargins margins = m_preview->contentsMargins();
            const int room = int(m_preview->width() - 2 * m_preview->document()->documentMargin() - margins.left()
                                 - margins.right());
            width = qMin(room, image.width());
        }
    } else if (fitToView && !image.isNull()) {
        width = qMin(image.width(), m_preview->width());
    }
    m_preview->setHtml(width > 0 ? QString::fromLatin1(htmlSizedImgTag).arg(source).arg(width)
                                 : QString::fromLatin1(htmlImgTag).arg(source));
}

// Works at the first listed picture or, without one, on the recorded selection. The remaining
// positions are not recomputed: they stay right only while each replacement keeps the length of
// the text or the pictures are listed from last to first.
void RichTextImageURLDialog::applyCurrent(bool deleting)
{
    QTextCursor cursor = m_editor->textCursor();
    int position = m_imageSources.isEmpty() ? m_visitCursorPosition : m_imagePositions.first();
    QString html;
    if (!deleting) {
        // The document holds the absolute form; the stored text gets "./".
        const QString source = absoluteSource(editorSource(m_pathEdit->text())).toHtmlEscaped();
        if (m_widthCheck->isChecked()) {
            // 1 % of 500 would be 5 pixels and is raised to 10; the preview has no such limit.
            const int width = qMax(smallestWidth, int(std::floor(m_widthBox->value() * m_naturalWidth / 100 + 0.5)));
            html = QString::fromLatin1(htmlSizedImgTag).arg(source).arg(width);
        } else {
            html = QString::fromLatin1(htmlImgTag).arg(source);
        }
    }
    cursor.setPosition(position);
    // Inserted HTML can bring a block format of its own, so the old one is saved here and put back
    // after the insertion.
    const QTextBlockFormat block = cursor.blockFormat();
    // Makes removal, insertion and format a single undo step.
    cursor.beginEditBlock();
    if (m_imageSources.isEmpty()) {
        if (m_visitAnchorPosition != position) {
            cursor.setPosition(m_visitAnchorPosition, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            position = cursor.position();
        }
    } else {
        // The list holds the position behind the picture, which is one character of the text.
        cursor.setPosition(position - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (deleting) {
        m_sourceState = m_sourceState == 0 ? 1 : -1;
        cursor.insertHtml(blankParagraph);
    } else {
        cursor.insertHtml(html);
    }
    cursor.setBlockFormat(block);
    cursor.endEditBlock();
    m_editor->setTouched();
    m_editor->setTextCursor(cursor);
    if (!m_imageSources.isEmpty()) {
        m_imageSources.removeFirst();
        m_imagePositions.removeFirst();
        m_imageWidths.removeFirst();
    }
}

// Loops only for "Delete all". Automatic loading leaves through prepareNext, whose setImage can
// end in accept and so comes back here one call deeper for each picture.
void RichTextImageURLDialog::applyAndAdvance(bool deleting)
{
    while (true) {
        // The Delete button's path runs 13, 0, 1, 2, and setDeleteMode offers "Delete all" only at
        // 2, which is reached only when another picture is left.
        m_sourceState = m_sourceState == 13 && deleting ? 0 : -1;
        m_changedSome = true;
        applyCurrent(deleting);
        if (m_imageSources.isEmpty()) {
            // Cleared before closing, so that a later Cancel does not count the changes of this
            // round.
            m_changedSome = false;
            QDialog::accept();
            return;
        }
        showCurrentPicture();
        if (!m_autoMode || !deleting) {
            m_sourceState = m_sourceState == 1 ? 2 : -1;
            prepareNext();
            return;
        }
    }
}

void RichTextImageURLDialog::accept()
{
    applyAndAdvance(false);
}

// Skips only the current picture. With three pictures, Ok on the first and Cancel on the other two
// closes the dialog as accepted, since the document was changed.
void RichTextImageURLDialog::reject()
{
    if (!m_imageSources.isEmpty()) {
        m_imageSources.removeFirst();
        m_imagePositions.removeFirst();
        m_imageWidths.removeFirst();
        if (!m_imageSources.isEmpty()) {
            showCurrentPicture();
            prepareNext();
            return;
        }
    }
    if (m_changedSome) {
        m_changedSome = false;
        QDialog::accept();
    } else {
        QDialog::reject();
    }
}

void RichTextImageURLDialog::delImage()
{
    m_sourceState = 13;
    applyAndAdvance(true);
    // Comes last, because loading the next picture switches the Auto button off and can end delete
    // mode through the width signals.
    setDeleteMode(true);
}

void RichTextImageURLDialog::setDeleteMode(bool on)
{
    if (on == m_deleteMode)
        return;
    // Forgets the folder of local copies. Outside delete mode the early return above keeps it, so
    // clearDelPressed does not lose it there.
    if (m_sourceState == 2 || !on) {
        m_localCopyDir = QDir(QDir::rootPath() + QLatin1String("quillmere-no-folder-chosen"));
        if (on)
            setAutoButton(on, tr("Delete all"));
    }
    m_deleteMode = on;
}

// The choice between deleting and loading is passed on as an argument, since m_deleteMode can be
// cleared while the run is under way.
void RichTextImageURLDialog::setAuto()
{
    m_autoMode = true;
    if (!m_deleteMode) {
        applyAndAdvance(false);
        return;
    }
    if (askQuestion(tr("All selected pictures will be deleted. Continue?"), this))
        applyAndAdvance(true);
}

void RichTextImageURLDialog::prepareNext()
{
    m_openButton->setDefault(true);
    m_pathEdit->setFocus();
    if (m_autoMode)
        setImage();
}

// Automatic mode goes off before prepareNext, which would otherwise start setImage while the
// dialog is still being shown.
void RichTextImageURLDialog::showEvent(QShowEvent *event)
{
    m_autoMode = false;
    m_autoButton->setEnabled(false);
    prepareNext();
    Dialog::showEvent(event);
}

void RichTextImageURLDialog::onPin()
{
    m_pinButton->checkedState = !m_pinButton->checkedState;
    updatePinIcons();
}

// For the data file "/docs/notes.v2.dat" the default gives "/docs/notes.v2.files", as only the
// last suffix is cut. An absolute folder from the settings stands as it is. The result is empty
// without a host or a data file.
QString RichTextImageURLDialog::picturesFolder() const
{
    const MainWindowHost *host = m_editor->ownerHost();
    const QString dataFile = host ? host->dataFilePath() : QString();
    if (dataFile.isEmpty())
        return QString();
    const Settings *settings = m_editor->settings();
    QString name = settings ? settings->sValue(sidDescriptionPictureDirName) : QString();
    if (name.isEmpty())
        name = QStringLiteral("<FileBase>.files");
    name.replace(QLatin1String("<FileBase>"), QFileInfo(dataFile).completeBaseName());
    if (QDir::isRelativePath(name))
        name = QFileInfo(dataFile).absolutePath() + QLatin1Char('/') + name;
    return QDir::cleanPath(name);
}
