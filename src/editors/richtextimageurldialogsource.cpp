// Where the picture dialog's sources come from: the source chooser, local
// files copied into the data file's picture folder, and downloads. A
// download is taken only from http or https, only when the server calls it a
// picture and it reads as one; it is written into a folder of its own inside
// the program's private temporary folder, and reaches the picture folder
// only as a copy under a clean name.

#include "richtextimageurldialog.h"

#include "correctedrichtextedit.h"
#include "diagnostics.h"
#include "filedialogs.h"
#include "filedownloader.h"
#include "pictures.h"
#include "qcheckedtoolbutton.h"
#include "richtexturlpropertydialog.h"
#include "tempfolder.h"
#include "textutils.h"
#include "urlpaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

const QLatin1String imageContentType("image/");
const QLatin1String httpScheme("http");
const QLatin1String httpsScheme("https");
const QLatin1String randomSuffix("png");

// The folder itself does not count as inside. Only the folder is cleaned here, so the path has to
// come in absolute.
bool isInFolder(const QString &path, const QString &folder)
{
    const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
    return path.startsWith(prefix, fileNameCaseSensitivity());
}

// A file name, and its base name, from elsewhere as a name of the picture folder.
QString cleanBaseName(const QString &path)
{
    // The suffix goes, since copyIntoPictureFolder adds the one it settled on: "shot.v2.jpg" gives
    // "shot.v2". When cleaning leaves nothing, as for "..", the base of a random name steps in.
    const QString name = sanitizedPictureName(QFileInfo(path).fileName());
    const QString base = QFileInfo(name).completeBaseName();
    return base.isEmpty() ? QFileInfo(randomFileName(randomSuffix)).completeBaseName() : base;
}

} // namespace

// m_sourceState starts at 10 and each following step rewrites it; a step that finds another number
// than it expects drops it to -1. A web address that is kept runs 10, 5, 6, 7, 11, and a local
// file picked in place of one runs 10, 5, 6, 8, 12. Only these two can end with the Auto button
// enabled in copyIntoPictureFolder, so a step put in between has to pass the number on.
void RichTextImageURLDialog::setImage()
{
    m_sourceState = 10;
    QString chosen = chooseImageSource(editorSource(m_pathEdit->text()));
    if (m_sourceState == 7) {
        m_sourceState = 11;
    } else if (m_sourceState == 8) {
        m_sourceState = 12;
    } else {
        setAutoButton(false, tr("Auto"));
        m_sourceState = -1;
    }
    // No choice ends an automatic run and leaves the dialog open on this picture.
    if (chosen.isEmpty())
        m_autoMode = false;
    else
        loadPictureSource(chosen, false);
}

QString RichTextImageURLDialog::chooseImageSource(const QString &current)
{
    m_sourceState = m_sourceState == 10 ? 5 : -1;
    if (!m_sourceDialog)
        m_sourceDialog = new RichTextURLPropertyDialog(this, true);
    if (!current.isEmpty()) {
        m_sourceDialog->linkEdit()->setText(current);
        m_sourceDialog->linkChanged();
    }
    if (urlFromText(current).isLocalFile()) {
        const QString absolute = absoluteSource(current);
        m_sourceDialog->setBaseFolder(absolute.isEmpty() ? m_baseFolder : QFileInfo(absolute).absolutePath());
        if (m_sourceState == 5)
            m_sourceState = -1;
    } else {
        m_sourceState = m_sourceState == 5 ? 6 : -1;
        m_sourceDialog->setBaseFolder(m_baseFolder);
    }
    // An automatic run reads imageLink without opening the chooser.
    if (!m_autoMode && m_sourceDialog->exec() != QDialog::Accepted)
        return QString();
    const QString chosen = m_sourceDialog->imageLink();
    // In an automatic run a web address is swapped for the file of the same name in the remembered
    // folder: an address ending in "cat.png" gives "cat.png" there. Whether that file exists is
    // not tested here.
    if (m_autoMode && m_localCopyDir.exists() && !imageFileNameOfUrl(chosen).isEmpty()) {
        if (m_sourceState == 6)
            m_sourceState = 8;
        return m_localCopyDir.absoluteFilePath(sanitizedPictureName(imageFileNameOfUrl(chosen)));
    }
    // At 6 the old source was no local file. The folder remembered here is the one the automatic
    // run above uses for the other pictures.
    if (m_sourceState == 6) {
        if (chosen == current) {
            m_sourceState = 7;
        } else if (urlFromText(chosen).isLocalFile()) {
            m_sourceState = 8;
            m_localCopyDir = QFileInfo(absoluteSource(chosen)).absoluteDir();
        } else {
            m_sourceState = -1;
        }
    }
    return chosen;
}

// Runs a second time, nested, for the file of a finished download, and with an empty source after
// a failed one. The caller's source changes only when the picture was copied.
void RichTextImageURLDialog::loadPictureSource(QString &source, bool fitToView)
{
    // The nested call from checkDownload frees the downloader here, so nothing may use it once
    // checkDownload has returned true.
    m_downloader.reset();
    const QUrl url = urlFromText(source);
    if (url.isLocalFile())
        m_sourceState = m_sourceState == 9 ? 15 : m_sourceState == 12 ? 16 : -1;
    else
        m_sourceState = m_sourceState == 11 ? 14 : -1;
    if (url.isEmpty()) {
        showPreview(QString(), false);
    } else if (!url.isLocalFile()) {
        m_sourceState = m_sourceState == 14 ? 21 : -1;
        m_pathEdit->setText(displaySource(url.toString()));
        linkChanged();
        // Only the web: a document's source must not make the program read
        // a local file or talk another protocol.
        if (url.scheme() != httpScheme && url.scheme() != httpsScheme) {
            finishDownload({tr("Pictures are downloaded only from http and https addresses: %1").arg(url.toString())});
            return;
        }
        m_downloader = std::make_unique<FileDownloader>(url, nullptr, false);
        while (true) {
            QCoreApplication::processEvents();
            const bool succeeded = m_downloader->execProgress();
            // Cancel is tested first, so it leads neither to error messages nor to another try.
            if (m_downloader->wasCancelled() || checkDownload(succeeded))
                break;
            m_downloader->startGet(false);
        }
        m_downloader.reset();
        // The nested call has already set the focus and, in automatic mode, accepted the picture.
        return;
    } else {
        if (m_sourceState != 15 && m_sourceState != 16)
            m_sourceState = -1;
        // The new picture keeps the width of the old one: 50 % of 1000 pixels is 500, which is 25
        // % of a picture of 2000. This has to be read before m_naturalWidth changes.
        const int previousWidth = int(m_naturalWidth * m_widthBox->value() / 100);
        const QImage image = loadSource(absoluteSource(editorSource(source)));
        if (!image.isNull())
            m_naturalWidth = image.width();
        if (!m_pinButton->checkedState && m_naturalWidth > 0)
            m_widthBox->setValue(previousWidth < 1 ? 100 : previousWidth * 100.0 / m_naturalWidth);
        const QString relative = relativeSource(editorSource(source));
        // A downloaded file is only previewed, so its temporary path does not get into the path
        // field.
        if (fitToView) {
            m_sourceState = m_sourceState == 15 ? 20 : -1;
            showPreview(relative, true);
        } else {
            m_sourceState = m_sourceState == 16 ? 18 : -1;
            m_pathEdit->setText(displaySource(relative));
            linkChanged();
        }
        copyIntoPictureFolder(source);
    }
    m_okButton->setFocus();
    if (m_autoMode)
        accept();
}

// Each early return leaves source as it came, which takeDownloadedPicture takes to mean that
// nothing was copied.
void RichTextImageURLDialog::copyIntoPictureFolder(QString &source)
{
    const QString picturesDir = picturesFolder();
    // Once a picture was saved, its folder takes the place of the one from the settings.
    const QString targetFolder =
        m_lastSavedPicture.isEmpty() ? picturesDir : QFileInfo(m_lastSavedPicture).canonicalPath();
    const QString absolute = absoluteSource(editorSource(source));
    if (urlFromText(absolute).isLocalFile() && !QFileInfo::exists(absolute))
        return;
    // Inside means below the folder itself: "notes.files2" is not in "notes.files".
    if (!targetFolder.isEmpty() && isInFolder(QFileInfo(absolute).absoluteFilePath(), targetFolder))
        return;
    // Filled before the question only when the file does not load under its own name; the question
    // then mentions the wrong suffix.
    QString extension;
    if (QImage(absolute).isNull()) {
        extension = imageFormatOfFile(absolute);
        if (extension.isEmpty()) {
            showError(tr("Incorrect picture file"), this);
            m_autoMode = false;
            return;
        }
    }
    if (!m_autoMode) {
        QString question = tr("Current picture path is \"%1\"\n").arg(absolute);
        if (!extension.isEmpty())
            question += tr("File extantion is WRONG. Correct extension \".%1\"\n").arg(extension);
        question += tr("We recommend placing a picture in the appropriate folder \"%1\" on local place. Select a "
                       "folder and save?")
                        .arg(picturesDir);
        if (!askYesNo(tr("Help"), question, this))
            return;
    }
    // "Photo.JPG" is to become "Photo.jpg"; a file without a suffix gets the one of the format it
    // reads as.
    if (extension.isEmpty())
        extension = QFileInfo(absolute).suffix().toLower();
    if (extension.isEmpty())
        extension = imageFormatOfFile(absolute);
    const QString fileName = cleanBaseName(absolute) + QLatin1Char('.') + extension;
    QString target;
    if (!targetFolder.isEmpty() && QDir().mkpath(targetFolder)) {
        target = targetFolder + QLatin1Char('/') + fileName;
    } else {
        showError(tr("Cannot create dir \"%1\"").arg(targetFolder), this);
        // With automatic mode off, the test below asks the user for a place instead of writing to
        // the bare file name.
        m_autoMode = false;
        target = fileName;
    }
    if (!m_autoMode) {
        m_sourceState = m_sourceState == 20 ? 22 : m_sourceState == 18 ? 23 : -1;
        target = askSaveFileName(this, tr("Save as. Recommend \"%1\"").arg(QFileInfo(picturesDir).fileName() + QLatin1Char('/')),
                                 target, tr("Image file") + QStringLiteral(" (*.%1)").arg(extension));
    } else if (QFileInfo::exists(target)
               && !askQuestion(tr("File\n'%1'\nallready exists. Replace?").arg(target), this)) {
        // A refusal to replace the file ends the automatic run with nothing copied.
        target.clear();
        m_autoMode = false;
    }
    if (target.isEmpty())
        return;
    // 22 follows a download: with the folder forgotten, "Load all" downloads the other pictures
    // too. 23 follows a local file picked for a web address: its folder is kept, and "Perform all"
    // takes the others from there.
    if (m_sourceState == 22) {
        m_localCopyDir = QDir(QDir::rootPath() + QLatin1String("quillmere-no-folder-chosen"));
        setAutoButton(true, tr("Load all"));
    } else if (m_sourceState == 23) {
        setAutoButton(true, tr("Perform all"));
    } else {
        m_sourceState = -1;
    }
    m_lastSavedPicture = target;
    // The preview lets go of the file; an existing target is replaced only by a whole copy.
    m_preview->document()->clear();
    QFile from(absolute);
    QSaveFile to(target);
    bool copied = from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly);
    if (copied) {
        const QByteArray bytes = from.readAll();
        copied = to.write(bytes) == bytes.size() && to.commit();
    }
    if (!copied) {
        to.cancelWriting();
        showError(tr("Cannot copy file \"%1\" to \"%2\"").arg(absolute, target), this);
        m_autoMode = false;
        return;
    }
    source = relativeSource(target);
    m_pathEdit->setText(displaySource(source));
    linkChanged();
}

bool RichTextImageURLDialog::checkDownload(bool succeeded)
{
    QStringList errors = m_downloader->errors();
    QByteArray bytes;
    // Stays false for a local copy, which is spared the content type test but still has to read as
    // a picture.
    bool fromServer = succeeded;
    if (succeeded) {
        bytes = m_downloader->downloadedData();
    } else {
        if (errors.isEmpty())
            errors << tr("The download failed");
        // A folder chosen earlier is tried silently. Only when that fails is the error shown and a
        // folder offered, and the copy is tried once more below.
        const bool localCopy = !FileDownloader::localCopyFolder().isEmpty() && m_downloader->loadLocalCopy();
        if (!localCopy) {
            showError(tr("Error(s) while loading image:\n%1").arg(errors.join(QLatin1Char('\n'))), this);
            if (askQuestion(tr("Do you want to select folder with local copy of picture(s)?"), this)) {
                const QString folder = askExistingDirectory(this, tr("Select folder"), m_lastLocalCopyFolder);
                if (!folder.isEmpty()) {
                    m_lastLocalCopyFolder = folder;
                    FileDownloader::setLocalCopyFolder(folder);
                }
            }
        }
        if (localCopy || (!FileDownloader::localCopyFolder().isEmpty() && m_downloader->loadLocalCopy())) {
            bytes = m_downloader->downloadedData();
            errors.clear();
        }
        if (!errors.isEmpty()) {
            finishDownload(errors);
            return true;
        }
    }
    // A picture is what the server calls one and what reads as one.
    const bool typed = !fromServer || m_downloader->contentType().startsWith(imageContentType, Qt::CaseInsensitive);
    if (!typed || QImage::fromData(bytes).isNull()) {
        // The first bad answer is fetched again without a question; from the second on the user
        // decides. The flag is cleared on both ways out below, so the next picture gets its silent
        // try as well.
        if (!m_retryDownload
            || askQuestion(tr("Incorrect picture file. May be network error. Try again?"), this)) {
            m_retryDownload = true;
            return false;
        }
        m_retryDownload = false;
        finishDownload({tr("Incorrect picture file")});
        return true;
    }
    m_sourceState = m_sourceState == 21 ? 9 : -1;
    m_retryDownload = false;
    // Read before the next call, which reaches loadPictureSource and frees the downloader.
    const QString remoteName = imageFileNameOfUrl(m_downloader->replyUrl());
    takeDownloadedPicture(bytes, remoteName.isEmpty() ? randomFileName(randomSuffix) : remoteName);
    return true;
}

void RichTextImageURLDialog::takeDownloadedPicture(const QByteArray &bytes, const QString &name)
{
    QString fileName = sanitizedPictureName(name);
    if (fileName.isEmpty() || imageFileNameOfUrl(fileName).isEmpty())
        fileName = randomFileName(randomSuffix);
    // A folder nobody else could have made or linked into.
    QTemporaryDir folder(programTempDir().filePath(QStringLiteral("download-XXXXXX")));
    QFile file(folder.path() + QLatin1Char('/') + fileName);
    // NewOnly makes the open fail rather than write into a file that is already there.
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()) {
        m_autoMode = false;
        return;
    }
    // Closed first, so that all bytes are in the file when loadPictureSource reads it by name.
    file.close();
    const QString temporary = file.fileName();
    QString source = temporary;
    // In automatic mode this call may work through the following pictures before it returns;
    // source still tells what became of this one.
    loadPictureSource(source, true);
    // Not copied into the picture folder: the picture goes into the text itself,
    // since its file goes with the temporary folder.
    if (source == temporary) {
        const QString extension = QFileInfo(fileName).suffix().toLower();
        // The field shows only the start of the URI, while displaySource keeps the whole for
        // editorSource.
        m_pathEdit->setText(displaySource(bytesToDataUri(bytes, extension)));
        linkChanged();
    }
}

void RichTextImageURLDialog::finishDownload(const QStringList &errors)
{
    // Goes off first, since loadPictureSource ends in accept in automatic mode and would apply the
    // failed picture. The empty source then only clears the preview and moves the focus; the path
    // field keeps its text.
    m_autoMode = false;
    if (!errors.isEmpty())
        showError(tr("Error(s) while loading image:\n%1").arg(errors.join(QLatin1Char('\n'))), this);
    QString empty;
    loadPictureSource(empty, true);
}
