#pragma once

// A main window as the editor stack and the Leaf windows see it until the
// program's own exists: a document with its tree view and its editor stack,
// its Leaf windows in a LeafWindowList, and what the main window does for
// them: it answers the settings questions of their editors, stores the shown
// text before the tree shows another theme, opens Leaf windows, stores their
// texts, closes those of deleted themes and lists, saves or closes them for
// the document and the tree.

#include "answeringwindow.h"
#include "descriptionstackedwidget.h"
#include "documenttesthelpers.h"
#include "documentwindow.h"
#include "editorkeyactions.h"
#include "keyaction.h"
#include "leaf.h"
#include "leafwindowlist.h"
#include "linklistview.h"
#include "colorlinklistviewitem.h"
#include "qmrtest.h"
#include "quilldata.h"
#include "settingid.h"
#include "tabletable.h"
#include "treecommandtesthelpers.h"
#include "treekeyactions.h"
#include "treeviewhost.h"
#include "undoredo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QStringList>

namespace StackTest {

// Every command the stack, the Leaf windows and the tree make actions of,
// as the start-up registers them; once per test program.
inline void registerKeyActions()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    ComponentKeyActionRegistrations components;
    components.plainEdit = registerPlainEditKeyActions;
    components.richEdit = registerRichEditKeyActions;
    components.treeView = registerLinkListViewKeyActions;
    components.treeWidget = registerTreeWidgetKeyActions;
    components.baseTable = registerBaseTableKeyActions;
    components.table = registerTableKeyActions;
    components.leaf = registerLeafKeyActions;
    components.timing = registerTimingKeyActions;
    setComponentKeyActionRegistrations(components);
    registerAllKeyActions();
    TreeTest::registerMainWindowMenuCommands();
    KeyAction::addKeyAction(QStringLiteral("ExternalEditor"), QStringLiteral("Show text on external editor"),
                            {QKeySequence(QStringLiteral("Alt+E"))}, kacPlainEdit, kagTextEditor, true);
}

// The action of the command among the widget's own.
inline QAction *commandOf(const QWidget *widget, const QString &command)
{
    for (QAction *candidate : widget->actions()) {
        const auto *qmr = dynamic_cast<QmrAction *>(candidate);
        if (qmr && qmr->keyAction && qmr->keyAction->name == command)
            return candidate;
    }
    return nullptr;
}

// Windows closed with delete-on-close go now.
inline void deleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class StackWindow : public QmrTest::AnsweringWindow, public DocumentWindow, public TreeViewHost
{
public:
    StackWindow()
        : doc(this, nullptr, &settings)
    {
        settings.setIValue(sidDescriptionWaitingTime, 0);
        doc.setUndoRedoEnabled(true);
        resize(900, 600);
    }

    ~StackWindow() override
    {
        for (Leaf *leaf : leaves.leaves())
            delete leaf;
        deleteClosedWindows();
        // The view and the stack reach the document, which goes before the window's children.
        delete view;
        delete stack;
    }

    StackWindow(const StackWindow &) = delete;
    StackWindow &operator=(const StackWindow &) = delete;

    QuillItem *add(QuillItem *parent, const QString &name, const QString &text = QString(), int type = TextPlain)
    {
        QuillItem *theme = DocTest::appendTheme(doc, parent, name);
        theme->setTextUR(QuillItem::colText, text);
        if (type != TextPlain)
            doc.setThemeTypeRaw(theme, type);
        return theme;
    }
    QuillItem *find(const QString &name) { return DocTest::findByName(doc, name); }

    // The view and the stack, once the tree is built; the root is shown.
    void start()
    {
        auto *central = new QWidget(this);
        auto *layout = new QHBoxLayout(central);
        view = new LinkListView(this, &doc, central, &settings);
        stack = new DescriptionStackedWidget(central, this);
        stack->setSettings(&settings);
        stack->installEditorsEventFilter(this);
        layout->addWidget(view);
        layout->addWidget(stack, 1);
        setCentralWidget(central);
        // The view is the document's current one, as the main window's start makes it; the
        // tree as built is where the history starts.
        view->setUndoRedoEnabled(true);
        doc.undoRedo()->clear();
        leaves.setDocument(&doc);
        QObject::connect(view, &LinkListView::themeChanged, view, [this](ColorLinkListViewItem *row) {
            storeShownText();
            showTheme(row ? row->quillItem() : nullptr);
        });
        QObject::connect(view, &LinkListView::storeEditBoxTextSignal, view, [this] { storeShownText(); });
        QObject::connect(view, &LinkListView::itemWillRemoved, view,
                         [this](QuillItem *theme) { leaves.themeLeaving(theme); });
        show();
        showTheme(view->currentTheme());
        QApplication::processEvents();
    }

    // Makes the theme the tree's current one; the window stores and shows as it changes.
    bool select(QuillItem *theme)
    {
        return theme && view->setCurrentItem(view->validateItem(theme, LinkListView::MakeRow));
    }

    // What the main window does before the shown text is replaced.
    void storeShownText()
    {
        if (!shown || !doc.findItem(shown)) {
            shown = nullptr;
            return;
        }
        if (stack->isTextChanged(shown)) {
            QString text;
            if (stack->getEditorText(text))
                view->setDescription(shown, text, true);
            if (const Table *table = stack->currentTable()) {
                view->setTableHeader(shown, table->headerName());
                view->setTableColumnsWidth(shown, table->columnsWidth());
            }
        }
        stack->clearModified();
    }

    void showTheme(QuillItem *theme)
    {
        shown = theme;
        if (theme)
            stack->setDescriptionText(theme, BoxNone);
    }

    // The main window's Leaf command for the theme, on the page of its kind unless told.
    Leaf *openLeaf(QuillItem *theme, int box = BoxNone)
    {
        storeShownText();
        LeafInitData data;
        data.windowNumber = leaves.nextWindowNumber();
        data.themeName = DocTest::name(theme);
        data.item = theme;
        data.right = 399;
        data.bottom = 299;
        data.descriptionBox = box != BoxNone ? box : descriptionBoxOfTextType(doc.getThemeType(theme));
        data.owner = this;
        auto *leaf = new Leaf(data, &settings, nullptr, nullptr, Qt::Window);
        leaves.add(leaf);
        QObject::connect(leaf, &Leaf::needSaveData, view, [this](Leaf *saving, const QString &text) {
            savedTexts.append(text);
            if (QuillItem *theme = leaves.storeLeafText(saving, text, *view)) {
                if (theme == shown)
                    showTheme(theme);
            }
        });
        QObject::connect(leaf, &Leaf::goHome, view, [this](Leaf *home) { select(home->theme()); });
        leaf->installEventFilters(this);
        leaf->show();
        return leaf;
    }

    // "1:a1 2:B": the open Leaf windows by number with the names of their themes ("-" without one).
    QString openLeaves()
    {
        QStringList parts;
        for (Leaf *leaf : leaves.leaves())
            parts.append(QStringLiteral("%1:%2").arg(leaf->windowNumber()).arg(
                leaf->heldTheme() ? leaf->themeName() : QStringLiteral("-")));
        return parts.join(QLatin1Char(' '));
    }

    QString flushLeafWindows(QuillItem *theme, int mode) override { return leaves.flush(theme, mode); }
    bool isReminderLocked() const override { return false; }
    void setWindowUpdatesEnabled(QWidget *, bool) override {}
    void focusDescription() override { stack->focusCurrentEditor(); }

    QuillData doc;
    LinkListView *view = nullptr;
    DescriptionStackedWidget *stack = nullptr;
    LeafWindowList leaves;
    QuillItem *shown = nullptr;
    QStringList savedTexts;
};

} // namespace StackTest
