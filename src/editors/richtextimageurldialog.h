#pragma once

// "Manage image": inserts a new picture at the cursor of a rich editor, or
// walks through the pictures of its selection one after the other to change
// the source or the width of each, or to delete them. A source is a local
// file, copied into the data file's picture folder when it lies elsewhere, or
// a web address whose picture is downloaded and then copied the same way.

#include "dialog.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QList>
#include <QStringList>

#include <memory>

class CorrectedRichTextEdit;
class FileDownloader;
class QCheckBox;
class QCheckedToolButton;
class QImage;
class QLineEdit;
class QPushButton;
class QTextEdit;
class RichTextURLPropertyDialog;

class MyDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit MyDoubleSpinBox(QWidget *parent = nullptr);
};

class RichTextImageURLDialog : public Dialog
{
    Q_OBJECT
public:
    explicit RichTextImageURLDialog(CorrectedRichTextEdit *editor);
    ~RichTextImageURLDialog() override;

    // The current picture, or, when none is left, the selection's pictures
    // from the start; without any, a new picture.
    void showCurrentPicture();
    // Kept as given: the source dialog it goes to makes it absolute.
    void setBaseFolder(const QString &folder) { m_baseFolder = folder; }
    void showPreview(const QString &path, bool fitToView);
    void updatePinIcons();
    // The text the path field shows for a source, and the way back.
    QString displaySource(const QString &text);
    QString editorSource(const QString &text) const;
    // The document's folder written "./" and back.
    QString relativeSource(const QString &path) const;
    QString absoluteSource(const QString &path) const;

    QString chooseImageSource(const QString &current);
    void loadPictureSource(QString &source, bool fitToView);
    // After a download: true ends the download loop.
    bool checkDownload(bool succeeded);
    // The data file's picture folder from the settings, "<FileBase>" being the data file's base name.
    QString picturesFolder() const;

    int picturesLeft() const { return m_imageSources.size(); }
    bool isAutoMode() const { return m_autoMode; }
    QLineEdit *pathEdit() const { return m_pathEdit; }
    QCheckBox *widthCheck() const { return m_widthCheck; }
    MyDoubleSpinBox *widthBox() const { return m_widthBox; }
    QCheckedToolButton *pinButton() const { return m_pinButton; }
    QPushButton *autoButton() const { return m_autoButton; }
    QTextEdit *preview() const { return m_preview; }
    RichTextURLPropertyDialog *sourceDialog() const { return m_sourceDialog; }

public slots:
    void setImage();
    void delImage();
    void setAuto();
    void onPin();
    void linkChanged();
    void addWidthChanged();
    void clearDelPressed();
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyCurrent(bool deleting);
    void applyAndAdvance(bool deleting);
    void prepareNext();
    void setAutoButton(bool enabled, const QString &caption);
    void setDeleteMode(bool on);
    // Loads the source as a picture: a data URI from its bytes, else the file.
    QImage loadSource(const QString &source) const;
    // Offers to copy a local picture that lies outside the picture folder into it.
    void copyIntoPictureFolder(QString &source);
    // Writes downloaded bytes into a private folder and takes them as the source.
    void takeDownloadedPicture(const QByteArray &bytes, const QString &name);
    void finishDownload(const QStringList &errors);

    CorrectedRichTextEdit *m_editor;
    QLineEdit *m_pathEdit = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_autoButton = nullptr;
    QCheckedToolButton *m_pinButton = nullptr;
    QCheckBox *m_widthCheck = nullptr;
    MyDoubleSpinBox *m_widthBox = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTextEdit *m_preview = nullptr;

    QStringList m_imageSources;
    QList<int> m_imagePositions;
    QList<int> m_imageWidths;
    int m_visitCursorPosition = 0;
    int m_visitAnchorPosition = 0;
    int m_naturalWidth = 0;
    bool m_deleteMode = false;
    bool m_autoMode = false;
    bool m_changedSome = false;
    QString m_fullSource;
    QString m_baseFolder;
    int m_sourceState = -1;
    bool m_retryDownload = false;
    QDir m_localCopyDir;
    QString m_lastSavedPicture;
    QString m_lastLocalCopyFolder;
    RichTextURLPropertyDialog *m_sourceDialog = nullptr;
    std::unique_ptr<FileDownloader> m_downloader;
};

// The picture format of the file: its suffix in lower case when it reads by
// its own detection (the format found without a suffix), else the first format it reads as (the picture is left
// in the image, when one is given); null when it is no picture.
QString imageFormatOfFile(const QString &path, QImage *image = nullptr);
// A name for a file of the picture folder made from a name that came from
// elsewhere: no folder part, no leading dots, no control characters, not too long.
QString sanitizedPictureName(const QString &name);
