// Find All over the generated document of 100,000 themes: a word found
// nowhere (the whole walk, nothing to log), and words found in 1 % of the
// themes, in a fifth of them and several times in each (every match written
// to the find log), each the first time (the plain texts of the rich themes
// are made) and again (they come from the cache). The log window is emptied
// and closed before each. Then a Replace All of the 1 % word through the
// editors, as one undo series, and the one undo that takes it back.

#include "benchdocument.h"

#include "../tests/mainwindow/findtestwindow.h"

#include "logdialog.h"
#include "multipleselection.h"
#include "myregistry.h"
#include "qmrapplication.h"
#include "undoredo.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const QString rareWord = QStringLiteral("marmalade");
// One theme in a hundred holds the rare word.
const int rareEvery = 100;
const char richEnd[] = "</b></p></body></html>";

// Adds the rare word to the text of every hundredth theme that has a text of its own.
int plantRareWord(QuillData &document)
{
    int planted = 0;
    int index = 0;
    QuillItem *root = document.root();
    for (QuillItem *theme = root->firstChild(); theme; theme = theme->nextInBranch(root)) {
        if (theme->isLink() || index++ % rareEvery != 0)
            continue;
        QString text = theme->getText(QuillItem::colText);
        if (document.isRichTheme(theme))
            text.insert(text.lastIndexOf(QLatin1String(richEnd)), QLatin1Char(' ') + rareWord);
        else
            text += QLatin1Char(' ') + rareWord;
        theme->setTextUR(QuillItem::colText, text);
        ++planted;
    }
    return planted;
}

QByteArray digest(QuillItem *root)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (QuillItem *theme = root; theme; theme = theme->nextInBranch(root)) {
        for (const int column : {int(QuillItem::colName), int(QuillItem::colText)}) {
            const QString text = theme->getText(column);
            hash.addData(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        }
    }
    return hash.result();
}

FindDialog::Paras request(const QString &findText, int command, const QString &replaceText = QString())
{
    FindDialog::Paras paras(false, false, true, command, findText, replaceText);
    paras.inName = command != FindDialog::ReplaceAll;
    paras.inText = true;
    paras.range = MultipleSelection::AllThemes;
    return paras;
}

struct Run
{
    double ms;
    int found;
};

// The log window emptied and closed, as the user leaves it between searches.
void closeLog(FindTest::FakeFindWindow &window)
{
    window.dialog->logDialog()->clearText();
    window.search.findLogCleared();
    window.dialog->logDialog()->hide();
}

Run findAll(FindTest::FakeFindWindow &window, const QString &word)
{
    closeLog(window);
    QElapsedTimer timer;
    timer.start();
    window.search.findReplace(request(word, FindDialog::FindAll));
    return {timer.nsecsElapsed() / 1e6, window.search.log().recordCount()};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Headless::ClosedBoxes boxes;
    setMessagePresenter(&boxes);
    presetSettingsStorage(StorageMode::NoSettings);
    QMRApplication::initKeyActions();

    Bench::WindowDocument made;
    QuillData &document = *made.document;
    Bench::Generator(document).balanced(document.root(), 0);
    const int planted = plantRareWord(document);
    document.setUndoRedoEnabled(true);
    document.undoRedo()->clear();
    const BranchStatistics statistics = document.branchStatistics(nullptr, document.root(), 0);

    FindTest::FakeFindWindow window(&document);
    window.search.setEventInterval(25);
    window.findDialog(true);
    window.current = document.root()->firstChild();
    window.showDescription();

    std::printf("Find over %d themes, %.1f million characters, the rare word in %d themes:\n",
                Bench::countThemes(document.root()), statistics.bytes / 1e6, planted);
    const struct
    {
        const char *label;
        QString word;
    } words[] = {
        {"found nowhere, nothing to log", QStringLiteral("zebrafinch")},
        {"the rare word, logged", rareWord},
        {"two words, logged", QStringLiteral("note idea")},
        {"a frequent word, logged", QStringLiteral("idea")},
    };
    for (const auto &word : words) {
        const Run first = findAll(window, word.word);
        const Run again = findAll(window, word.word);
        std::printf("  Find All, %-30s %7d found: first %8.0f ms, again %8.0f ms\n", word.label, again.found,
                    first.ms, again.ms);
    }

    closeLog(window);
    const QByteArray before = digest(document.root());
    QElapsedTimer timer;
    timer.start();
    window.search.findReplace(request(rareWord, FindDialog::ReplaceAll, QStringLiteral("marmalades")));
    const double replaceMs = timer.nsecsElapsed() / 1e6;
    const bool changed = digest(document.root()) != before;
    const int steps = document.getUndoStepCount();
    const double undoMb = document.undoRedo()->undoStack().totalSize() / (1024.0 * 1024.0);
    timer.start();
    document.undo();
    const double undoMs = timer.nsecsElapsed() / 1e6;
    const bool restored = digest(document.root()) == before;
    std::printf("  Replace All of the rare word  %8.0f ms%s, %d undo step, %.1f MB of undo data\n", replaceMs,
                changed ? "" : "  CHANGED NOTHING", steps, undoMb);
    std::printf("  one undo                      %8.0f ms  (%.2f x the Replace All)  %s\n", undoMs,
                undoMs / replaceMs, restored ? "every name and text restored" : "NOT RESTORED");
    std::printf("Goals: Find All without the log at most 300 ms, with the log at most 3 s, the undo at most the "
                "Replace All.\n");
    return 0;
}
