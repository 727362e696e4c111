#pragma once

// Every icon and small picture of the program: a compiled-in resource named
// by base name and face level (":/Undo3"), or a picture of the same base name
// in the folder "face" under the application folder, which wins over them.

#include <QMap>
#include <QString>

class QDir;
class QIcon;
class QPixmap;

// A picture of width x height at scale 1, times the scale and the interface
// scale (in steps of one half). name is ":/Undo" or "://Undo"; an empty pixmap
// when there is no such picture.
QPixmap createPixmap(const QString &name, double scale = 1, int width = 16, int height = 16);
QIcon createIcon(const QString &name, double scale = 1);
// Four pixmaps of a 16 x 16 base at the scales 1, 1.5, 2 and 4; a null name takes name1.
QIcon createScaledIcon(const QString &name1, const QString &name15 = QString(), const QString &name2 = QString(),
                       const QString &name4 = QString());

// The face level, the stored "FaceVersion": which drawing variant is used.
int faceVersion();
void setFaceVersion(int level);

// Lists the face folder again; pictures made earlier keep their look.
void loadFaces();
QDir faceFolder();
QString facePath(const QString &fileName);
// Base name -> file name of the pictures in the face folder.
const QMap<QString, QString> &faceFiles();
