// Inserting, moving and deleting among 100,000 children of one parent, timed
// against the same number of operations in a balanced tree (1,000 parents of
// 100 children). Each operation runs as a user command does: inside the edit
// bracket and one undo series, with recording on. A ratio near 1 means the
// wide parent costs no more per operation than the narrow ones.

#include "debuglog.h"
#include "myregistry.h"
#include "quilldata.h"
#include "quillitem.h"
#include "undoredo.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int themeCount = 100000;
const int balancedParents = 1000;

struct Figures
{
    double insert = 0;
    double move = 0;
    double remove = 0;
};

class Run
{
public:
    explicit Run(int parentCount)
        : m_doc(nullptr, nullptr, nullptr)
    {
        m_doc.setUndoRedoEnabled(true);
        for (int i = 0; i < parentCount; ++i)
            m_parents.push_back(m_doc.createTopChild(m_doc.root(), QStringLiteral("parent %1").arg(i), QString()));
        m_doc.undoRedo()->clear();
    }

    Figures measure()
    {
        Figures figures;
        QElapsedTimer timer;
        const int perParent = themeCount / int(m_parents.size());

        // Each new theme goes below the last one, as "insert below" does.
        timer.start();
        for (QuillItem *parent : m_parents) {
            QuillItem *previous = nullptr;
            for (int i = 0; i < perParent; ++i) {
                open();
                QuillItem *created = m_doc.createTopChild(parent, QStringLiteral("theme %1").arg(i), QString());
                if (previous)
                    m_doc.moveItem(created, previous);
                close();
                previous = created;
                m_themes.push_back(created);
            }
        }
        figures.insert = timer.nsecsElapsed() / 1e6;

        // Each theme right after another one of its parent, spread over the list.
        timer.start();
        for (size_t group = 0; group < m_parents.size(); ++group) {
            const size_t first = group * size_t(perParent);
            for (int i = 0; i < perParent; ++i) {
                QuillItem *theme = m_themes[first + size_t(i)];
                QuillItem *after = m_themes[first + size_t((i * 7919 + 13) % perParent)];
                open();
                m_doc.moveItem(theme, after);
                close();
            }
        }
        figures.move = timer.nsecsElapsed() / 1e6;

        // Deleted in a scattered order; with recording on they wait in the limboTree.
        timer.start();
        for (size_t i = 0; i < m_themes.size(); ++i)
            m_doc.deleteForever(m_themes[(i * 48271) % m_themes.size()], true);
        figures.remove = timer.nsecsElapsed() / 1e6;
        return figures;
    }

    int childCountLeft() const
    {
        int count = 0;
        for (QuillItem *parent : m_parents)
            count += parent->childCount();
        return count;
    }

private:
    void open()
    {
        m_doc.beginEditTree();
        m_doc.beginUndoSeries();
    }
    void close()
    {
        m_doc.endUndoSeries();
        m_doc.endEditTree(true);
    }

    QuillData m_doc;
    std::vector<QuillItem *> m_parents;
    std::vector<QuillItem *> m_themes;
};

// The wide parent may cost this much more, or less, than the narrow ones.
const double shapeGoal = 1.5;

void printLine(const char *what, double flat, double balanced)
{
    const double ratio = balanced > 0 ? flat / balanced : 0.0;
    const double spread = ratio > 0 ? qMax(ratio, 1 / ratio) : 0.0;
    std::printf("%-8s flat %9.1f ms   balanced %9.1f ms   ratio %5.2f  goal within %.1f x  %s\n", what, flat, balanced,
                ratio, shapeGoal, spread > 0 && spread <= shapeGoal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Neither a settings question nor the debug log's fingerprints take part.
    presetSettingsStorage(StorageMode::NoSettings);
    setDebugLogActive(false);

    // Each shape runs twice and the second run counts: the first one also pays
    // for the heap growing and the pages coming in.
    Figures flat;
    Figures balanced;
    for (int round = 0; round < 2; ++round) {
        for (int parents : {1, balancedParents}) {
            Run run(parents);
            (parents == 1 ? flat : balanced) = run.measure();
            if (run.childCountLeft() != 0)
                std::printf("a run left %d themes\n", run.childCountLeft());
        }
    }
    std::printf("%d themes: one parent against %d parents of %d\n", themeCount, balancedParents,
                themeCount / balancedParents);
    printLine("insert", flat.insert, balanced.insert);
    printLine("move", flat.move, balanced.move);
    printLine("delete", flat.remove, balanced.remove);
    printLine("total", flat.insert + flat.move + flat.remove, balanced.insert + balanced.move + balanced.remove);
    return 0;
}
