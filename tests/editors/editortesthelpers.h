#pragma once

// What the editor tests share: the key commands registered as at start-up,
// the editor's actions by command name, and the boxes shown.

#include "answeringwindow.h"
#include "editorkeyactions.h"
#include "keyaction.h"
#include "qmraction.h"
#include "qmrtest.h"
#include "settingid.h"
#include "texteditwrapper.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace EditorTest {

// The common commands and the editors', and "ExternalEditor" as the main
// window registers it; once per test program, however often it is called.
inline void registerKeyActions()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    ComponentKeyActionRegistrations components;
    components.plainEdit = registerPlainEditKeyActions;
    components.richEdit = registerRichEditKeyActions;
    setComponentKeyActionRegistrations(components);
    registerAllKeyActions();
    KeyAction::addKeyAction(QStringLiteral("ExternalEditor"), QStringLiteral("Show text on external editor"),
                            {QKeySequence(QStringLiteral("Alt+E"))}, kacPlainEdit, kagTextEditor, true);
}

// The widget's action of the command; null when it has none.
inline QAction *action(const QWidget *widget, const QString &command)
{
    const QList<QAction *> actions = widget->actions();
    for (QAction *candidate : actions) {
        const auto *qmr = dynamic_cast<QmrAction *>(candidate);
        if (qmr && qmr->keyAction && qmr->keyAction->name == command)
            return candidate;
    }
    return nullptr;
}

inline QStringList commandNames(const QWidget *widget)
{
    QStringList names;
    const QList<QAction *> actions = widget->actions();
    for (QAction *candidate : actions) {
        const auto *qmr = dynamic_cast<QmrAction *>(candidate);
        if (qmr && qmr->keyAction)
            names << qmr->keyAction->name;
    }
    return names;
}

// "title: text" of every box shown since the last clearRecords.
inline QStringList shownBoxes()
{
    QStringList boxes;
    for (const QmrTest::ShownBox &box : qAsConst(QmrTest::env().presenter.boxes))
        boxes << box.title + QStringLiteral(": ") + box.text;
    return boxes;
}

// Puts a text, an HTML text or both on the clipboard; a null string leaves that form out.
inline void setClipboard(const QString &text, const QString &html = QString())
{
    auto *data = new QMimeData;
    if (!text.isNull())
        data->setText(text);
    if (!html.isNull())
        data->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(data);
}

// A window that records the keys its children leave to it.
class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

// A picture in the PNG format, small unless a size is asked for.
inline QByteArray pngBytes(const QColor &color, int width = 3, int height = 2)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes the file, its folder made first.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// The next colour dialog that opens chooses the colour; an invalid colour cancels it.
inline void answerNextColorDialog(const QColor &color)
{
    QTimer::singleShot(0, [color] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (!color.isValid()) {
            dialog->reject();
            return;
        }
        dialog->setCurrentColor(color);
        dialog->accept();
    });
}

// The next modal dialog of the type that opens gets the answer, which fills
// it in and closes it; a dialog the answer left open, after a failed check
// too, is cancelled.
template <typename DialogType, typename Answer>
void answerNextDialog(Answer answer)
{
    QTimer::singleShot(0, [answer] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<DialogType *>(modal);
        if (dialog)
            answer(dialog);
        else
            QTest::qFail("the dialog did not open", __FILE__, __LINE__);
        if (auto *open = qobject_cast<QDialog *>(modal); open && open->isVisible())
            open->reject();
    });
}

// The rich editor of a page as a window that is not its main window shows
// it: through its wrapper, with its commands, answered settings questions
// and a recorder of the user's changes.
struct RichFixture
{
    static constexpr int lengthNoWait = 2000;

    explicit RichFixture(int waitingTime = 0)
    {
        owner.settings.setIValue(sidDescriptionLengthNoWait, lengthNoWait);
        wrapper = std::make_unique<RichTextEditWrapper>(&holder, "rich", waitingTime, &owner);
        editor = wrapper->editor();
        wrapper->setSettings(&owner.settings);
        owner.watch(editor);
        wrapper->widget()->setGeometry(0, 0, 640, 480);
        holder.resize(640, 480);
        holder.show();
        changes = std::make_unique<QSignalSpy>(editor, &RichTextEditBase::textChangedTRUE);
    }

    // A theme's text freshly shown, as the editor stack shows it.
    void showText(const QString &html)
    {
        wrapper->setText(html, false);
        editor->ensureTextVisible();
        changes->clear();
    }

    void select(int anchor, int position)
    {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }

    void trigger(const QString &command) const
    {
        QAction *found = action(editor, command);
        QVERIFY2(found, qPrintable(command));
        QVERIFY2(found->isEnabled(), qPrintable(command));
        found->trigger();
    }

    QmrTest::AnsweringWindow owner;
    QWidget holder;
    std::unique_ptr<RichTextEditWrapper> wrapper;
    CorrectedRichTextEdit *editor = nullptr;
    std::unique_ptr<QSignalSpy> changes;
};

// A rich editor of a window whose data file is notes.qmr in a folder of its
// own, named after the test and numbered; its pictures go to notes.files.
struct PictureFolderFixture : RichFixture
{
    explicit PictureFolderFixture(const QString &name, int waitingTime = 0) : RichFixture(waitingTime)
    {
        folder = QmrTest::env().tempPath(QStringLiteral("%1-%2").arg(name).arg(++count));
        QDir().mkpath(folder);
        owner.dataFile = folder + QStringLiteral("/notes.qmr");
        picturesFolder = folder + QStringLiteral("/notes.files");
    }

    static inline int count = 0;
    QString folder;
    QString picturesFolder;
};

} // namespace EditorTest
