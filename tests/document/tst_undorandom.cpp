#include "qmrtest.h"

#include "branchinstring.h"
#include "datafileformat.h"
#include "documenttesthelpers.h"
#include "linklistview.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <vector>

using namespace DocTest;

namespace {

enum Operation {
    Insert,
    InsertAfter,
    Take,
    Move,
    Rename,
    Field,
    Delete,
    AddLink,
    Unlink,
    InsertBeside,
    MoveStep,
    MoveInto,
    ChildrenOut,
    SiblingsIn,
    PasteList,
    InsertLinks,
    Sort,
    SetText,
    Dates,
    SetType,
    BranchType,
    DeleteToTrash,
    DeleteList,
    ClearTrash,
    MoveOut,
    Nested,
    Empty,
    Exchange,
    Undo,
    Redo,
    // Only in the wide runs: what reads data-file text, and encryption.
    Merge,
    PasteBuffer,
    PasteClipboard,
    Generate,
    Encrypt,
    Decrypt,
    ForgetPassword,
    DecryptForGood,
    OperationCount
};

// Relative weights of the operations. The narrow runs keep to the tree
// commands; the wide ones add loaded text and encrypted branches.
const int narrowWeights[OperationCount] = {16, 6, 10, 10, 8, 6, 8, 10, 4, 4, 8, 4, 3, 2, 4, 6, 3, 5, 3, 4, 2, 8, 4, 1,
                                           1, 4, 2, 3, 20, 10, 0, 0, 0, 0, 0, 0, 0, 0};
const int wideWeights[OperationCount] = {16, 6, 10, 10, 8, 6, 8, 10, 4, 4, 8, 4, 3, 2, 4, 6, 3, 5, 3, 4, 2, 8, 4, 1,
                                         1, 4, 2, 3, 20, 10, 5, 4, 3, 3, 3, 3, 1, 1};

// What a command that encrypts or decrypts does to the history: it goes.
bool clearsHistory(Operation op)
{
    return op == Exchange || op == Encrypt || op == Decrypt || op == ForgetPassword || op == DecryptForGood;
}

// The commands that change the tree; Nested and Empty wrap them.
const int editCount = Nested;

// Every theme under the root of the limboTree.
QSet<const QuillItem *> limboThemes()
{
    QSet<const QuillItem *> themes;
    QuillData *limbo = existingLimboTree();
    if (limbo && limbo->root())
        walk(limbo->root(), [&themes](QuillItem *node, int) { themes.insert(node); });
    return themes;
}

QString checkLimbo()
{
    QuillData *limbo = existingLimboTree();
    if (!limbo || !limbo->root())
        return QString();
    for (QuillItem *theme = limbo->root()->firstChild(); theme; theme = theme->nextSibling()) {
        if (theme->actionReferences() == 0 && theme->getInt(QuillItem::colCursorPosition) != -1)
            return QStringLiteral("a theme in the limboTree is held by no action and not released");
    }
    return QString();
}

// One document under random user commands, undos and redos, checked after
// every step against the dumps recorded on the way. Several runs may share
// one generator and take turns, so that their documents share the limboTree.
class RandomRun
{
public:
    // What a change may do: record a command, undo or redo one step, or keep
    // the tree as it is (its history may go).
    // An exchange of a mark and its link is a command that clears the history.
    enum class Expect { Command, UndoStep, RedoStep, SameTree, Cleared };

    RandomRun(QRandomGenerator &random, int id, qint64 sizeLimit, bool withViews, bool wide = false)
        : m_random(random)
        , m_id(id)
        , m_sizeLimit(sizeLimit)
        , m_withViews(withViews)
        , m_weights(wide ? wideWeights : narrowWeights)
    {
        // The password question takes its answers from a queue; an empty one cancels.
        QuillData::setPasswordQuestion([this](bool, const QString &, QWidget *) {
            return m_passwords.isEmpty() ? QString() : m_passwords.takeFirst();
        });
        rebuild();
    }
    ~RandomRun()
    {
        m_views.clear();
        QuillData::setPasswordQuestion(nullptr);
    }

    // A new document with a few themes and links and no history; the old one goes with its history.
    void rebuild()
    {
        m_views.clear();
        // A main window's document: it has a Trash to delete into. New themes
        // are not named by the clock, so that a seed always runs the same way.
        m_settings.setIValue(sidmnDefaultThemesName, 0);
        m_doc = std::make_unique<QuillData>(&m_window, nullptr, &m_settings);
        m_doc->setUndoRedoEnabled(true);
        m_doc->undoRedo()->setSizeLimit(m_sizeLimit);
        for (int i = 0; i < 12; ++i)
            insert(false);
        for (int i = 0; i < 3; ++i)
            addLink();
        if (m_withViews) {
            for (int i = 0; i < 2; ++i)
                m_views.push_back(std::make_unique<LinkListView>(nullptr, m_doc.get(), nullptr, nullptr));
        }
        m_doc->undoRedo()->clear();
        forgetHistory();
    }

    void setStep(int step) { m_step = step; }

    Operation pick()
    {
        int total = 0;
        for (int op = 0; op < OperationCount; ++op)
            total += m_weights[op];
        int at = int(m_random.bounded(total));
        for (int op = 0; op < OperationCount; ++op) {
            if (at < m_weights[op])
                return Operation(op);
            at -= m_weights[op];
        }
        return Insert;
    }
    Operation pickEdit() { return Operation(m_random.bounded(editCount)); }

    // One command, or an undo or redo; inside runs in the middle of the command's series.
    QString step(Operation op, const std::function<void()> &inside = {})
    {
        const Expect expect = op == Undo            ? Expect::UndoStep
                              : op == Redo          ? Expect::RedoStep
                              : clearsHistory(op)   ? Expect::Cleared
                                                    : Expect::Command;
        return checked(expect, [this, op, &inside]() {
            if (op == Undo)
                m_doc->undo();
            else if (op == Redo)
                m_doc->redo();
            else if (!inside)
                perform(op);
            else {
                open();
                perform(op);
                inside();
                perform(pickEdit());
                close();
            }
        });
    }

    // A view that was not current locks the document: its history goes.
    QString switchView()
    {
        LinkListView *view = m_views[m_random.bounded(int(m_views.size()))].get();
        const bool other = m_doc->currentView() != view;
        const QString problem = checked(Expect::SameTree, [view]() { view->setUndoRedoEnabled(true); });
        if (problem.isEmpty() && other && (m_doc->getUndoStepCount() != 0 || m_doc->getRedoStepCount() != 0))
            return failure(QStringLiteral("another view kept the history"));
        return problem;
    }

    // A view goes and another comes; the tree stays as it is.
    QString replaceView()
    {
        const size_t at = m_random.bounded(int(m_views.size()));
        return checked(Expect::SameTree, [this, at]() {
            m_views.erase(m_views.begin() + int(at));
            m_views.push_back(std::make_unique<LinkListView>(nullptr, m_doc.get(), nullptr, nullptr));
        });
    }

    QString clearAll()
    {
        m_doc->clearAll();
        const int emptyTree = m_doc->trashItem() ? 1 : 0;
        if (m_doc->getUndoStepCount() != 0 || m_doc->getRedoStepCount() != 0
            || m_doc->root()->childCount() != emptyTree)
            return failure(QStringLiteral("clearAll left themes or history"));
        const QString problem = checkAll();
        if (!problem.isEmpty())
            return failure(problem);
        forgetHistory();
        return QString();
    }

    // Everything undone gives back the oldest state still recorded, and everything redone the newest.
    QString finish()
    {
        while (m_doc->getUndoStepCount() > 0) {
            const QString problem = step(Undo);
            if (!problem.isEmpty())
                return problem;
        }
        if (dumpTree(m_doc.get()) != m_states.front())
            return failure(QStringLiteral("undoing everything did not give back the start"));
        while (m_doc->getRedoStepCount() > 0) {
            const QString problem = step(Redo);
            if (!problem.isEmpty())
                return problem;
        }
        if (dumpTree(m_doc.get()) != m_states.back())
            return failure(QStringLiteral("redoing everything did not give back the end"));
        return QString();
    }

    int stepsKeptAtMost() const { return m_mostSteps; }
    int historyClears() const { return m_clears; }

private:
    QString failure(const QString &what) const
    {
        return QStringLiteral("document %1, step %2: %3").arg(m_id).arg(m_step).arg(what);
    }

    void forgetHistory()
    {
        m_states.clear();
        m_states.push_back(dumpTree(m_doc.get()));
    }

    std::vector<QuillItem *> themes(bool withRoot, bool withLinks) const
    {
        std::vector<QuillItem *> found;
        walk(m_doc->root(), [&](QuillItem *node, int) {
            // The placeholders of a closed encrypted branch are no themes a user works on.
            if (node->parent() && m_doc->isInClosedCodedBranch(node->parent()))
                return;
            if ((withRoot || node != m_doc->root()) && (withLinks || !node->isLink()))
                found.push_back(node);
        });
        return found;
    }

    QuillItem *any(bool withRoot, bool withLinks)
    {
        const std::vector<QuillItem *> found = themes(withRoot, withLinks);
        return found.empty() ? nullptr : found[m_random.bounded(int(found.size()))];
    }

    // A theme that new themes may go into: a closed encrypted branch holds only its placeholders.
    QuillItem *anyOpen(bool withRoot, bool withLinks)
    {
        QuillItem *theme = any(withRoot, withLinks);
        return m_doc->isClosedCodedTheme(theme) ? nullptr : theme;
    }

    QString serialName(const char *prefix)
    {
        return QStringLiteral("%1%2.%3").arg(QLatin1String(prefix)).arg(m_id).arg(++m_serial);
    }

    void open()
    {
        m_doc->beginEditTree();
        m_doc->beginUndoSeries();
    }
    void close()
    {
        m_doc->endUndoSeries();
        m_doc->endEditTree(true);
    }

    void perform(Operation op)
    {
        switch (op) {
        case Insert:
            insert(false);
            break;
        case InsertAfter:
            insert(true);
            break;
        case Take:
            take();
            break;
        case Move:
            move();
            break;
        case Rename:
            rename();
            break;
        case Field:
            field();
            break;
        case Delete:
            remove();
            break;
        case AddLink:
            addLink();
            break;
        case Unlink:
            unlink();
            break;
        case InsertBeside:
            insertBeside();
            break;
        case MoveStep:
            moveStep();
            break;
        case MoveInto:
            moveInto();
            break;
        case ChildrenOut:
            childrenOut();
            break;
        case SiblingsIn:
            siblingsIn();
            break;
        case PasteList:
            pasteList();
            break;
        case InsertLinks:
            insertLinks();
            break;
        case Sort:
            sort();
            break;
        case SetText:
            setText();
            break;
        case Dates:
            dates();
            break;
        case SetType:
            setType();
            break;
        case BranchType:
            branchType();
            break;
        case DeleteToTrash:
            deleteToTrash();
            break;
        case DeleteList:
            deleteList();
            break;
        case ClearTrash:
            answerQuestions([this]() { m_doc->clearTrash(); });
            break;
        case MoveOut:
            moveOut();
            break;
        case Exchange:
            exchange();
            break;
        case Merge:
            merge();
            break;
        case PasteBuffer:
            pasteBuffer();
            break;
        case PasteClipboard:
            pasteClipboard();
            break;
        case Generate:
            generate();
            break;
        case Encrypt:
            encrypt();
            break;
        case Decrypt:
            decrypt(false);
            break;
        case DecryptForGood:
            decrypt(true);
            break;
        case ForgetPassword:
            m_doc->menuForgetPassword();
            break;
        case Nested:
            // Inner series only count: the whole is one step.
            open();
            open();
            perform(pickEdit());
            close();
            perform(pickEdit());
            close();
            break;
        case Empty:
            open();
            open();
            close();
            close();
            break;
        case Undo:
        case Redo:
        case OperationCount:
            break;
        }
    }

    void insert(bool afterASibling)
    {
        QuillItem *parent = anyOpen(true, false);
        if (!parent)
            return;
        open();
        QuillItem *created = m_doc->createTopChild(parent, serialName("t"), serialName("text "));
        if (afterASibling && parent->childCount() > 1)
            m_doc->moveItem(created, parent->child(int(m_random.bounded(parent->childCount()))));
        close();
    }

    void take()
    {
        QuillItem *theme = any(false, true);
        QuillItem *newParent = anyOpen(true, false);
        if (!theme || !newParent || newParent == theme || theme->isAncestorOf(newParent))
            return;
        m_doc->takeItemAndInsertItem(theme, newParent);
    }

    void move()
    {
        QuillItem *theme = any(false, true);
        QuillItem *after = any(false, true);
        if (!theme || !after || after == theme || theme->isAncestorOf(after))
            return;
        open();
        m_doc->moveItem(theme, after);
        close();
    }

    void rename()
    {
        QuillItem *theme = any(true, true);
        int column = m_random.bounded(2) ? QuillItem::colName : QuillItem::colText;
        // The text of an encrypted branch's root is its coded block, which no command writes.
        if (m_doc->isCoded(theme))
            column = QuillItem::colName;
        open();
        theme->setText(column, serialName("r"), true);
        close();
    }

    void field()
    {
        static const int fields[] = {QuillItem::colCursorPosition, QuillItem::colScrollPosition,
                                     QuillItem::colTypeFlags, QuillItem::colDateModification};
        QuillItem *theme = any(true, false);
        const int which = fields[m_random.bounded(4)];
        int value = which == QuillItem::colTypeFlags ? 1 << m_random.bounded(4) : int(m_random.bounded(1000));
        if (theme->getInt(which) == value)
            return;
        open();
        theme->setInt(which, value);
        close();
    }

    void remove()
    {
        QuillItem *theme = any(false, true);
        if (!theme)
            return;
        // Asked at most once whether the links of deleted marks go too.
        QmrTest::env().presenter.yesNoAnswers.enqueue(m_random.bounded(2) == 0);
        m_doc->deleteForever(theme, m_random.bounded(3) == 0);
        QmrTest::env().presenter.yesNoAnswers.clear();
    }

    void addLink()
    {
        QuillItem *source = any(false, false);
        QuillItem *parent = anyOpen(true, false);
        if (!source || !parent)
            return;
        open();
        int number = source->getMarkLinkId();
        if (number <= 0) {
            number = m_doc->storage().insert(source, nullptr, 0);
            m_doc->setMarkLinkId(source, number);
        }
        QuillItem *linkTheme = m_doc->createTopChild(parent, serialName("l"), QString());
        m_doc->storage().insert(linkTheme, nullptr, -number);
        m_doc->setMarkLinkId(linkTheme, -number);
        close();
    }

    void unlink()
    {
        std::vector<QuillItem *> numbered;
        for (QuillItem *theme : themes(false, true)) {
            if (theme->getMarkLinkId() != 0)
                numbered.push_back(theme);
        }
        if (numbered.empty())
            return;
        QuillItem *theme = numbered[m_random.bounded(int(numbered.size()))];
        open();
        m_doc->storage().deleteEntry(theme->getMarkLinkId(), nullptr, theme);
        close();
    }

    // The questions of a command get random answers; none is left for the next one.
    void answerQuestions(const std::function<void()> &command)
    {
        for (int i = 0; i < 8; ++i)
            QmrTest::env().presenter.yesNoAnswers.enqueue(m_random.bounded(2) == 0);
        command();
        QmrTest::env().presenter.yesNoAnswers.clear();
    }

    MarkedTreeItemList someThemes(int most)
    {
        MarkedTreeItemList list;
        for (int n = 1 + int(m_random.bounded(most)); n > 0; --n) {
            if (QuillItem *theme = any(false, true))
                list.append(theme);
        }
        return list;
    }

    void insertBeside()
    {
        QuillItem *theme = any(false, true);
        if (!theme)
            return;
        if (m_random.bounded(2))
            m_doc->insertThemeAbove(theme);
        else
            m_doc->insertThemeBelow(theme);
    }

    void moveStep()
    {
        QuillItem *theme = any(false, true);
        if (!theme)
            return;
        switch (m_random.bounded(4)) {
        case 0:
            m_doc->moveItemUp(theme);
            break;
        case 1:
            m_doc->moveItemDown(theme);
            break;
        case 2:
            m_doc->moveItemLeft(theme, theme->parent(), m_random.bounded(2) == 0);
            break;
        default:
            m_doc->moveItemRight(theme);
            break;
        }
    }

    // Moves into the theme's own branch are refused with a box; they are not tried.
    void moveInto()
    {
        QuillItem *theme = any(false, true);
        QuillItem *target = any(true, true);
        if (!theme || m_doc->isInBranchOfMark(target, theme))
            return;
        m_doc->moveItemInto(theme, target);
    }

    void childrenOut()
    {
        QuillItem *theme = any(false, false);
        if (theme)
            m_doc->allChildrenAsSibling(theme);
    }

    void siblingsIn()
    {
        if (QuillItem *theme = any(false, true))
            m_doc->menuAllSiblingsInto(theme);
    }

    void pasteList()
    {
        MarkedTreeItemList list = someThemes(3);
        QuillItem *target = any(true, true);
        QuillItem *mark = m_doc->findMark(target);
        for (QuillItem *theme : list) {
            if (m_doc->isInBranch(target, theme) || mark == theme || theme->isAncestorOf(mark))
                return;
        }
        m_doc->pasteList(&list, target);
    }

    void insertLinks()
    {
        const MarkedTreeItemList sources = someThemes(3);
        QStringList names;
        for (int i = 0; i < sources.size(); ++i)
            names.append(serialName("k"));
        if (QuillItem *target = anyOpen(true, true))
            m_doc->insertLinks(sources, names, target, int(m_random.bounded(5)));
    }

    void sort()
    {
        QuillItem *parent = any(true, false);
        m_doc->beginEditTree();
        m_doc->sortChildren(parent, m_random.bounded(2) == 0);
        m_doc->endEditTree(true);
    }

    void setText()
    {
        m_doc->setDescription(any(true, true), serialName("s"), m_random.bounded(2) == 0);
    }

    void dates()
    {
        QuillItem *theme = any(true, true);
        const QDate date = programStartDate().addDays(-int(m_random.bounded(100)));
        if (m_random.bounded(2))
            m_doc->changeDateCreation(theme, date);
        else
            m_doc->changeDateModification(theme, date);
    }

    void setType() { m_doc->setThemeType(any(true, true), 1 << m_random.bounded(4)); }

    void branchType()
    {
        QuillItem *branch = m_random.bounded(5) ? any(false, true) : nullptr;
        const int type = 1 << m_random.bounded(4);
        answerQuestions([this, type, branch]() { m_doc->changeBranchType(type, branch); });
    }

    void deleteToTrash()
    {
        QuillItem *theme = any(false, true);
        if (!theme)
            return;
        answerQuestions([this, theme]() {
            int answer = -1;
            m_doc->deleteItem(theme, true, &answer);
        });
    }

    void deleteList()
    {
        MarkedTreeItemList list = someThemes(4);
        const bool permanently = m_random.bounded(3) == 0;
        answerQuestions([this, &list, permanently]() { m_doc->deleteItems(&list, permanently); });
    }

    void moveOut()
    {
        QuillItem *theme = any(false, false);
        QuillItem *rescue = any(false, false);
        if (!theme || !rescue || rescue == theme || theme->isAncestorOf(rescue))
            return;
        m_doc->moveOutMarksAndLinks(theme, rescue);
    }

    // Only with a partner: without one the command tells the user it cannot.
    void exchange()
    {
        std::vector<QuillItem *> candidates;
        for (QuillItem *theme : themes(false, true)) {
            if (m_doc->getComplementForExchangeMarkLink(theme))
                candidates.push_back(theme);
        }
        if (!candidates.empty())
            m_doc->menuExchangeMarkLink(candidates[m_random.bounded(int(candidates.size()))]);
    }

    // A theme that text may be loaded under: not inside a closed encrypted branch.
    QuillItem *openTarget()
    {
        QuillItem *target = anyOpen(true, true);
        return m_doc->isInClosedCodedBranch(target) ? nullptr : target;
    }

    // Records made of names and texts of the tree and of new ones, with a mark
    // and a link now and then, so that a merge finds themes to match.
    QString randomRecords()
    {
        std::vector<QuillItem *> known;
        for (QuillItem *theme : themes(false, false)) {
            const QString text = theme->getText(QuillItem::colText);
            if (!text.startsWith(QLatin1String("<!--")) && !theme->isMark() && !m_doc->isInClosedCodedBranch(theme))
                known.push_back(theme);
        }
        QString records;
        int level = 1;
        bool marked = false;
        bool linked = false;
        for (int n = 1 + int(m_random.bounded(5)); n > 0; --n) {
            QString group;
            if (!marked && m_random.bounded(4) == 0) {
                group = QStringLiteral("mark1");
                marked = true;
            } else if (marked && m_random.bounded(3) == 0) {
                group = QStringLiteral("link1");
                linked = true;
            }
            QString themeName = serialName("m");
            QString text = serialName("mtext ");
            if (!known.empty() && m_random.bounded(2) == 0) {
                const QuillItem *model = known[m_random.bounded(int(known.size()))];
                themeName = model->getText(QuillItem::colName);
                text = model->getText(QuillItem::colText);
            }
            records += QStringLiteral("<!--%1%2-->%3\n%4\n").arg(level).arg(group, themeName, text);
            // Marks and links are leaves: a link holds no themes of its own.
            level = group.isEmpty() ? qMax(1, level + int(m_random.bounded(3)) - 1) : level;
        }
        // A mark without a link would be reported as damage.
        if (marked && !linked)
            records += QStringLiteral("<!--1link1-->%1\n").arg(serialName("ml"));
        return records;
    }

    // Loaded into a detached theme and merged, as the main window merges a file;
    // the load and the merge are one step.
    void merge()
    {
        QuillItem *target = openTarget();
        if (!target)
            return;
        open();
        QuillItem *loaded = m_doc->newItem();
        m_doc->loadDataFromStream(randomRecords(), loaded, LoadIntoItem, nullptr, QDateTime::currentDateTime(),
                                  QLatin1String(bufferFileName), true, loaded, false, nullptr, false, true);
        m_doc->mergeBranch(target, loaded);
        close();
    }

    // The tree view's copy buffer: a branch written as data-file text in memory, "#" single.
    void pasteBuffer()
    {
        QuillItem *source = any(false, true);
        QuillItem *target = openTarget();
        if (!source || !target)
            return;
        BranchInString buffer;
        QString codecName = QLatin1String(defaultDataCodecName);
        const int written = m_doc->saveDataToStream(*buffer.writeStream(), source, nullptr,
                                                    WriteBranch | WriteRootLinkAsIs, nullptr, nullptr,
                                                    QLatin1String(bufferFileName), nullptr, false, codecName, false,
                                                    false, false);
        buffer.writeStream()->flush();
        if (written & ~WriteReferencesBit)
            return;
        QString text = buffer.text();
        unescapeHashSigns(text);
        m_doc->pasteCopyBuffer(target, text);
    }

    void pasteClipboard()
    {
        QuillItem *source = any(false, true);
        QuillItem *target = openTarget();
        if (!source || !target)
            return;
        m_doc->copyToClipboard(source, nullptr);
        m_doc->pasteFromClipboard(target);
    }

    // A leaf gets records as its text, which become its branch.
    void generate()
    {
        std::vector<QuillItem *> leaves;
        for (QuillItem *theme : themes(false, false)) {
            if (!theme->firstChild() && !theme->isMark() && !m_doc->isTrash(theme) && !m_doc->isCoded(theme)
                && !m_doc->isInClosedCodedBranch(theme))
                leaves.push_back(theme);
        }
        if (leaves.empty())
            return;
        QuillItem *leaf = leaves[m_random.bounded(int(leaves.size()))];
        open();
        m_doc->setDescription(leaf, randomRecords(), false);
        m_doc->generateTree(leaf);
        close();
    }

    QString randomPassword() { return m_random.bounded(4) == 0 ? QStringLiteral("other") : QStringLiteral("pw"); }

    // Only branches the command accepts: a refused one shows a box.
    void encrypt()
    {
        std::vector<QuillItem *> candidates;
        for (QuillItem *theme : themes(false, false)) {
            QuillItem *mark = m_doc->findMark(theme);
            if (m_doc->canCodeBranch(mark) && !m_doc->codedBranchRoot(mark->parent()))
                candidates.push_back(theme);
        }
        if (candidates.empty())
            return;
        m_passwords = QStringList{randomPassword()};
        m_doc->menuEncryptDecriptCurrent(candidates[m_random.bounded(int(candidates.size()))]);
        m_passwords.clear();
    }

    // A closed branch outside any other is opened, with the password held or
    // one typed (a wrong one, then Cancel, leaves it closed).
    void decrypt(bool forGood)
    {
        std::vector<QuillItem *> candidates;
        for (QuillItem *theme : themes(false, false)) {
            if (m_doc->isClosedCodedTheme(theme) && !m_doc->codedBranchRoot(theme->parent()))
                candidates.push_back(theme);
        }
        if (candidates.empty())
            return;
        QuillItem *root = candidates[m_random.bounded(int(candidates.size()))];
        m_passwords = QStringList{randomPassword()};
        if (forGood && m_doc->decodeBranch(root))
            m_doc->menuEncryptDecriptCurrent(root);
        else if (!forGood)
            m_doc->decodeBranch(root);
        m_passwords.clear();
    }

    // What must hold after every step beside the tree, the registry and the counters.
    QString checkAll()
    {
        QStringList errors;
        const QString consistency = checkConsistency(m_doc.get());
        if (!consistency.isEmpty())
            errors.append(consistency);
        const QString limbo = checkLimbo();
        if (!limbo.isEmpty())
            errors.append(limbo);
        // A link holds no themes of its own, and an opened encrypted branch
        // could not be written closed without the password.
        walk(m_doc->root(), [&](QuillItem *node, int) {
            if (node->isLink() && node->firstChild())
                errors.append(QStringLiteral("%1: a link holds a theme").arg(name(node)));
            if (!node->isLink() && node->isCoded() && !m_doc->hasPassword() && !m_doc->isClosedCodedTheme(node))
                errors.append(QStringLiteral("%1: opened without a password").arg(name(node)));
        });
        // The theme the view would select after an undo is still there.
        if (const QuillItem *touched = m_doc->lastTouchedItem()) {
            bool alive = limboThemes().contains(touched);
            walk(m_doc->root(), [&alive, touched](QuillItem *node, int) { alive = alive || node == touched; });
            if (!alive)
                errors.append(QStringLiteral("the last touched theme is gone"));
        }
        // Index access agrees with the sibling list after the structural changes.
        for (int probe = 0; probe < 3; ++probe) {
            QuillItem *parent = any(true, false);
            if (!parent->childCount())
                continue;
            const int index = int(m_random.bounded(parent->childCount()));
            QuillItem *walked = parent->firstChild();
            for (int i = 0; i < index; ++i)
                walked = walked->nextSibling();
            if (parent->child(index) != walked || walked->siblingNumber() != index + 1)
                errors.append(QStringLiteral("%1: index %2 does not agree with the sibling list").arg(name(parent)).arg(index));
        }
        return errors.join(QLatin1Char('\n'));
    }

    // Runs the change and checks the document against the recorded states.
    QString checked(Expect expect, const std::function<void()> &change)
    {
        const int undoBefore = m_doc->getUndoStepCount();
        const int redoBefore = m_doc->getRedoStepCount();
        const Action *topBefore = m_doc->undoRedo()->undoStack().top();
        change();
        for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes) {
            if (box.kind != -1)
                return failure(QStringLiteral("box \"%1\": %2").arg(box.title, box.text));
        }
        QmrTest::env().clearRecords();
        const QString problem = checkAll();
        if (!problem.isEmpty())
            return failure(problem);
        const int undoAfter = m_doc->getUndoStepCount();
        const int redoAfter = m_doc->getRedoStepCount();
        const QString dump = dumpTree(m_doc.get());
        if (expect == Expect::Cleared) {
            if (undoAfter != 0 || redoAfter != 0) {
                if (dump != m_states[size_t(undoBefore)])
                    return failure(QStringLiteral("a command that clears the history changed the tree and kept it"));
            } else {
                forgetHistory();
            }
            return QString();
        }
        if (expect == Expect::SameTree) {
            if (dump != m_states[size_t(undoBefore)])
                return failure(QStringLiteral("the tree changed"));
            if (undoAfter == 0 && redoAfter == 0)
                forgetHistory();
            else if (undoAfter != undoBefore || redoAfter != redoBefore)
                return failure(QStringLiteral("the history changed without being cleared"));
            return QString();
        }
        if (expect == Expect::UndoStep || expect == Expect::RedoStep) {
            const int expected =
                expect == Expect::UndoStep ? qMax(0, undoBefore - 1) : undoBefore + (redoBefore > 0 ? 1 : 0);
            if (undoAfter != expected)
                return failure(QStringLiteral("%1 steps to undo after the step, %2 expected").arg(undoAfter).arg(expected));
            if (dump != m_states[size_t(undoAfter)])
                return failure(QStringLiteral("the tree is not what it was at step %1:\n%2\n---- expected\n%3")
                                   .arg(undoAfter)
                                   .arg(dump, m_states[size_t(undoAfter)]));
            return QString();
        }
        const bool changed = dump != m_states[size_t(undoBefore)];
        const bool capped = m_doc->undoRedo()->sizeLimit() < UndoRedo::historySizeLimit;
        const Action *topAfter = m_doc->undoRedo()->undoStack().top();
        // When a new series pushed every older step out, its end may take the
        // address of the old top: a changed tree with one step left is that step.
        const bool newTopAtOldAddress = capped && changed && topAfter && topAfter == topBefore && undoAfter == 1;
        if (!topAfter || (topAfter == topBefore && !newTopAtOldAddress)) {
            // No new step. Under the cap a series alone over it clears the
            // history, and a series that recorded nothing may still have
            // trimmed the oldest steps.
            if (capped && undoAfter == 0 && redoAfter == 0 && (changed || undoBefore > 0 || redoBefore > 0)) {
                ++m_clears;
                forgetHistory();
                return QString();
            }
            if (changed)
                return failure(QStringLiteral("a change recorded no step"));
            if (redoAfter != redoBefore || undoAfter > undoBefore)
                return failure(QStringLiteral("the counters moved without a new step"));
            m_states.erase(m_states.begin(), m_states.begin() + (undoBefore - undoAfter));
            return QString();
        }
        if (!capped && undoAfter != undoBefore + 1)
            return failure(QStringLiteral("a command recorded %1 steps").arg(undoAfter - undoBefore));
        if (redoAfter != 0)
            return failure(QStringLiteral("a change left the redo history"));
        m_states.resize(size_t(undoBefore) + 1);
        m_states.push_back(dump);
        // The cap drops whole steps from the oldest end.
        if (m_states.size() > size_t(undoAfter) + 1)
            m_states.erase(m_states.begin(), m_states.end() - (undoAfter + 1));
        m_mostSteps = qMax(m_mostSteps, undoAfter);
        return QString();
    }

    QRandomGenerator &m_random;
    int m_id;
    qint64 m_sizeLimit;
    bool m_withViews;
    const int *m_weights;
    QStringList m_passwords;
    int m_step = 0;
    int m_serial = 0;
    int m_mostSteps = 0;
    int m_clears = 0;
    // Declared before the document, which points at them.
    FakeMainWindow m_window;
    Settings m_settings;
    std::unique_ptr<QuillData> m_doc;
    // Declared after the document: they go first.
    std::vector<std::unique_ptr<LinkListView>> m_views;
    // The dump after each step still on the undo and redo stacks, the oldest first.
    std::vector<QString> m_states;
};

} // namespace

class TestUndoRandom : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void randomEditsUndoAndRedo_data();
    void randomEditsUndoAndRedo();
    void interleavedDocumentsShareTheLimboTree_data();
    void interleavedDocumentsShareTheLimboTree();
    void loadedTextAndEncryption_data();
    void loadedTextAndEncryption();
};

void TestUndoRandom::randomEditsUndoAndRedo_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qint64>("sizeLimit");
    for (quint32 seed : {1u, 2u, 3u, 20240611u, 987654321u})
        QTest::addRow("seed %u", seed) << seed << UndoRedo::historySizeLimit;
    // A small cap: the oldest steps are trimmed, some series alone are over it.
    for (quint32 seed : {7u, 4242u})
        QTest::addRow("seed %u, history capped", seed) << seed << qint64(1500);
}

void TestUndoRandom::randomEditsUndoAndRedo()
{
    QFETCH(quint32, seed);
    QFETCH(qint64, sizeLimit);
    QRandomGenerator random(seed);
    RandomRun run(random, 0, sizeLimit, false);
    for (int step = 0; step < 1000; ++step) {
        run.setStep(step);
        const QString problem = run.step(run.pick());
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(problem)));
    }
    const QString problem = run.finish();
    QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(problem)));
    QVERIFY(run.stepsKeptAtMost() > 0);
    if (sizeLimit < UndoRedo::historySizeLimit)
        qInfo("seed %u: at most %d steps kept, %d clears by an oversized series", seed, run.stepsKeptAtMost(),
              run.historyClears());
}

void TestUndoRandom::interleavedDocumentsShareTheLimboTree_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qint64>("sizeLimit");
    for (quint32 seed : {11u, 12u, 13u})
        QTest::addRow("seed %u", seed) << seed << UndoRedo::historySizeLimit;
    QTest::addRow("seed 14, history capped") << 14u << qint64(1500);
}

// Two documents with two views each take turns. Now and then one edits inside
// the other's open series (so that the sweeps wait), goes with its history
// (while the other's series is open, too), is emptied, or sees a view switch
// or a view replaced. Each keeps giving back its own states.
void TestUndoRandom::interleavedDocumentsShareTheLimboTree()
{
    QFETCH(quint32, seed);
    QFETCH(qint64, sizeLimit);
    QRandomGenerator random(seed);
    std::vector<std::unique_ptr<RandomRun>> runs;
    for (int id = 0; id < 2; ++id)
        runs.push_back(std::make_unique<RandomRun>(random, id, sizeLimit, true));
    int generation = 2;
    for (int step = 0; step < 600; ++step) {
        const size_t at = random.bounded(2);
        RandomRun &run = *runs[at];
        RandomRun &other = *runs[1 - at];
        run.setStep(step);
        other.setStep(step);
        const int what = int(random.bounded(100));
        QString problem;
        if (what < 2) {
            runs[at] = std::make_unique<RandomRun>(random, generation++, sizeLimit, true);
        } else if (what < 4) {
            problem = run.step(Rename, [&]() {
                runs[1 - at] = std::make_unique<RandomRun>(random, generation++, sizeLimit, true);
            });
        } else if (what < 10) {
            QString otherProblem;
            problem = run.step(run.pickEdit(), [&]() { otherProblem = other.step(other.pick()); });
            if (problem.isEmpty())
                problem = otherProblem;
        } else if (what < 12) {
            problem = run.switchView();
        } else if (what < 13) {
            problem = run.replaceView();
        } else if (what < 14) {
            problem = run.clearAll();
        } else {
            problem = run.step(run.pick());
        }
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(problem)));
    }
    for (const auto &run : runs) {
        const QString problem = run->finish();
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(problem)));
    }
}

void TestUndoRandom::loadedTextAndEncryption_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qint64>("sizeLimit");
    for (quint32 seed : {31u, 32u, 112u, 288u, 334u, 20261228u})
        QTest::addRow("seed %u", seed) << seed << UndoRedo::historySizeLimit;
    QTest::addRow("seed 34, history capped") << 34u << qint64(3000);
}

// The tree commands together with merges, pastes of the copy buffer and of
// the clipboard, branches made of a theme's text, and encrypted branches
// opened, closed and forgotten; every theme stays the document's own.
void TestUndoRandom::loadedTextAndEncryption()
{
    QFETCH(quint32, seed);
    QFETCH(qint64, sizeLimit);
    QRandomGenerator random(seed);
    RandomRun run(random, 0, sizeLimit, false, true);
    for (int step = 0; step < 1000; ++step) {
        run.setStep(step);
        const Operation op = run.pick();
        const QString problem = run.step(op);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("seed %1, operation %2, %3").arg(seed).arg(int(op)).arg(problem)));
    }
    const QString problem = run.finish();
    QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(problem)));
    QVERIFY(run.stepsKeptAtMost() > 0);
}

QMR_TEST_MAIN(TestUndoRandom)
#include "tst_undorandom.moc"
