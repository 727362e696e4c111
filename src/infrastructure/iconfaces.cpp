#include "iconfaces.h"

#include "applicationservices.h"
#include "iconresources.h"
#include "myregistry.h"
#include "pictures.h"
#include "qmr.h"
#include "qmyboxlayout.h"
#include "textutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QVector>

namespace {

const char faceFolderName[] = "face";
const char faceVersionKey[] = "FaceVersion";
const int defaultFaceVersion = 3;
const int highestVariant = 3;

QMap<QString, QString> &faceFileMap()
{
    static QMap<QString, QString> files;
    return files;
}

// Counts the readings of the face folder: a picture drawn before the last one
// may show a file that has changed since.
int faceReadings = 0;

// Walking the variants from 3 down, keeping each one found and stopping at
// the first step at or below the level once a picture is held, keeps: the
// variant of the level; else the lowest one above it; else the highest one
// below it. Trying them in that order gives the same picture and renders
// only the one that is kept.
QImage builtInPicture(const QString &name, int level, int width, int height)
{
    QVector<int> order;
    if (level >= 1 && level <= highestVariant)
        order.append(level);
    for (int variant = qMax(level + 1, 1); variant <= highestVariant; ++variant)
        order.append(variant);
    for (int variant = qMin(level - 1, highestVariant); variant >= 1; --variant)
        order.append(variant);
    for (const int variant : qAsConst(order)) {
        const QString candidate = name + QString::number(variant);
        if (!QFile::exists(candidate))
            continue;
        const QImage image = scaledImageFromFile(width, height, candidate);
        if (!image.isNull())
            return image;
    }
    return QImage();
}

} // namespace

QPixmap createPixmap(const QString &name, double scale, int width, int height)
{
    initIconResources();
    // The factor moves in half steps: a 16-pixel icon becomes 16, 24, 32... pixels, nothing between.
    const int factor = roundToInt(2 * scale * interfaceScale());
    const int pixelWidth = roundFloatToInt(float(width) * float(factor) * 0.5f);
    const int pixelHeight = roundFloatToInt(float(height) * float(factor) * 0.5f);
    const QString baseName = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);

    const QMap<QString, QString> &files = faceFileMap();
    const auto face = files.constFind(baseName);
    const QString faceFile = face != files.constEnd() ? facePath(face.value()) : QString();
    const int level = faceVersion();
    // Each window renders the same pictures: they are drawn once for a
    // picture, a size and the face they come from. One pass of arg, so that
    // a "%1" in a folder name stays as it is.
    const QString key = QStringLiteral("qmr-icon\n%1\n%2\n%3\n%4\n%5x%6")
                            .arg(name, faceFile, QString::number(faceReadings), QString::number(level),
                                 QString::number(pixelWidth), QString::number(pixelHeight));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image;
    if (!faceFile.isEmpty())
        image = scaledImageFromFile(pixelWidth, pixelHeight, faceFile);
    if (image.isNull())
        image = builtInPicture(name, level, pixelWidth, pixelHeight);
    assertReport(!image.isNull() && name.startsWith(QLatin1Char(':')), 0, QStringLiteral("createPixmap"));
    pixmap = QPixmap::fromImage(image);
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon createIcon(const QString &name, double scale)
{
    return QIcon(createPixmap(name, scale, 16, 16));
}

QIcon createScaledIcon(const QString &name1, const QString &name15, const QString &name2, const QString &name4)
{
    const auto orFirst = [&name1](const QString &name) { return name.isNull() ? name1 : name; };
    QIcon icon;
    icon.addPixmap(createPixmap(name1, 1, 16, 16));
    icon.addPixmap(createPixmap(orFirst(name15), 1.5, 16, 16));
    icon.addPixmap(createPixmap(orFirst(name2), 2, 16, 16));
    icon.addPixmap(createPixmap(orFirst(name4), 4, 16, 16));
    return icon;
}

int faceVersion()
{
    bool ok = false;
    const int level = MyRegistry().value(QLatin1String(faceVersionKey), defaultFaceVersion).toInt(&ok);
    return ok ? level : defaultFaceVersion;
}

void setFaceVersion(int level)
{
    MyRegistry().setValue(QLatin1String(faceVersionKey), level);
}

void loadFaces()
{
    QMap<QString, QString> &files = faceFileMap();
    files.clear();
    ++faceReadings;
    const QDir folder = faceFolder();
    if (!folder.exists())
        return;
    // In the order the file system lists them: of Undo.png and Undo.svg the first one counts.
    const QStringList names = folder.entryList(QDir::Files, QDir::Unsorted);
    for (const QString &fileName : names) {
        const QString baseName = QFileInfo(fileName).baseName();
        if (!files.contains(baseName))
            files.insert(baseName, fileName);
    }
}

QDir faceFolder()
{
    return QDir(applicationFolder() + QLatin1Char('/') + QLatin1String(faceFolderName));
}

QString facePath(const QString &fileName)
{
    return faceFolder().filePath(fileName);
}

const QMap<QString, QString> &faceFiles()
{
    return faceFileMap();
}
