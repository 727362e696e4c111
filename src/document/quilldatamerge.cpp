// Merging a branch read from a file into a theme: loaded themes that already
// exist (same kind, name and text) are matched and their children merged,
// the others move in, and links follow the marks they were matched to.

#include "quilldata.h"

#include "diagnostics.h"
#include "limbotree.h"
#include "mlstorage.h"
#include "undoredo.h"

#include <QHash>
#include <QPair>
#include <QScopedValueRollback>
#include <QSet>
#include <QVector>

#include <vector>

namespace {

// The phases of the matching: themes by content first, then links by their matched marks.
enum MergePhase { MatchThemes = 0, MatchLinks = 1 };
// Below every score a candidate can reach: no candidate scored yet.
const double unscored = -1.1;
// A candidate list is indexed by name only where scanning it for each loaded child would cost more.
const int indexedPairsThreshold = 64;

bool isUnscored(double score)
{
    return score <= -1;
}

} // namespace

// What one merge learns about the existing tree, which does not change while
// it matches: the children of a theme by name, and the dry-run scores. A
// dry run's score is its weight times the score it has at weight 1.
struct QuillData::MergeCache
{
    QHash<const QuillItem *, QHash<QString, QVector<QuillItem *>>> childrenByName;
    QHash<QPair<const QuillItem *, const QuillItem *>, double> unitScores;
};

bool QuillData::isMergeCandidate(QuillItem *existing, QuillItem *loaded)
{
    return existing->isMark() == loaded->isMark() && existing->isLink() == loaded->isLink()
           && existing->getText(QuillItem::colName) == loaded->getText(QuillItem::colName)
           && getDescription(existing, false) == getDescription(loaded, false);
}

QVector<QuillItem *> QuillData::mergeCandidates(QuillItem *existing, QuillItem *loaded, int loadedCount)
{
    QVector<QuillItem *> candidates;
    const QString name = loaded->getText(QuillItem::colName);
    if (m_mergeCache && existing->childCount() * loadedCount > indexedPairsThreshold) {
        auto found = m_mergeCache->childrenByName.find(existing);
        if (found == m_mergeCache->childrenByName.end()) {
            QHash<QString, QVector<QuillItem *>> byName;
            for (QuillItem *child = existing->firstChild(); child; child = child->nextSibling())
                byName[child->getText(QuillItem::colName)].append(child);
            found = m_mergeCache->childrenByName.insert(existing, byName);
        }
        for (QuillItem *child : found->value(name)) {
            if (isMergeCandidate(child, loaded))
                candidates.append(child);
        }
        return candidates;
    }
    for (QuillItem *child = existing->firstChild(); child; child = child->nextSibling()) {
        if (isMergeCandidate(child, loaded))
            candidates.append(child);
    }
    return candidates;
}

void QuillData::mergeBranch(QuillItem *target, QuillItem *loaded)
{
    if (!loaded)
        return;
    QuillItem *existing = findMark(target);
    // Deleting the loaded theme must not take the document's tree with it.
    if (loaded == m_root || (existing && (loaded == existing || loaded->isAncestorOf(existing)))) {
        assertReport(false, 0, QStringLiteral("mergeBranch"));
        return;
    }
    // A closed encrypted branch holds only its placeholders: every move into it would be refused.
    if (existing && isInClosedCodedBranch(existing)) {
        cannotDoIt(mainWindow());
        existing = nullptr;
    }
    // The user asked for one merge: one undo step.
    beginEditTree();
    beginUndoSeries();
    if (existing) {
        QuillItem *source = loaded->childCount() == 1 ? loaded->firstChild() : loaded;
        // The one top theme stands for the target: links to it follow the target.
        if (source != loaded)
            source->setMergeMatch(existing);
        {
            MergeCache cache;
            const QScopedValueRollback<MergeCache *> matching(m_mergeCache, &cache);
            mergeMatch(existing, source, MatchThemes, 1, true);
            mergeMatch(existing, source, MatchLinks, 1, true);
        }
        mergeChildren(existing, source);
        keepRefusedThemes(existing, source);
        if (source != loaded)
            releaseLinksOfMergedTop(existing, source, loaded);
    }
    deleteMergedBranch(loaded);
    endUndoSeries();
    endEditTree(true);
}

void QuillData::keepRefusedThemes(QuillItem *existing, QuillItem *source)
{
    // What was not matched should have moved; what is still here was refused
    // and would go with the loaded branch. Matched links are duplicates.
    QList<QuillItem *> refused;
    std::vector<QuillItem *> matched{source};
    while (!matched.empty()) {
        QuillItem *theme = matched.back();
        matched.pop_back();
        for (QuillItem *child = theme->firstChild(); child; child = child->nextSibling()) {
            if (!child->mergeMatch())
                refused.append(child);
            else if (!child->isLink())
                matched.push_back(child);
        }
    }
    for (QuillItem *theme : qAsConst(refused)) {
        if (takeItemAndInsertItem(theme, existing))
            repointMergedLinks(theme);
    }
}

void QuillData::releaseLinksOfMergedTop(QuillItem *existing, QuillItem *top, QuillItem *loaded)
{
    if (!top->isMark())
        return;
    MarkRecord *record = m_storage.findMarkRecord(top->getMarkLinkId());
    if (!record)
        return;
    // The links that moved in outlive the top theme: they take the target as their
    // mark, or become plain themes when the target is none.
    QList<QuillItem *> links;
    for (LinkNode *node = record->links; node; node = node->next) {
        if (node->item && !loaded->isAncestorOf(node->item))
            links.append(node->item);
    }
    const int number = existing->isMark() ? existing->getMarkLinkId() : 0;
    for (QuillItem *link : qAsConst(links)) {
        if (number > 0)
            m_storage.changeLinkId(link->getMarkLinkId(), m_undoRedo, link, -number);
        else
            m_storage.deleteEntry(link->getMarkLinkId(), m_undoRedo, link);
    }
}

void QuillData::deleteMergedBranch(QuillItem *loaded)
{
    if (loaded->parent()) {
        deleteForever(loaded, true);
        return;
    }
    // A detached theme cannot be taken out of a tree under undo, only destroyed,
    // which would cost the whole history; its children can.
    while (QuillItem *child = loaded->firstChild()) {
        deleteForever(child, true);
        // Only compared: a refused child stays in its place.
        if (loaded->firstChild() == child)
            break;
    }
    if (loaded->firstChild() || !loaded->isBranchHeld()) {
        deleteForever(loaded, true);
        return;
    }
    // The actions of the load and of the merge point at it, so undo can fill it
    // again: it waits in the limbo tree until they are gone.
    getLimboTree()->root()->insertUR(loaded);
    decItemCounter();
}

double QuillData::mergeMatch(QuillItem *existing, QuillItem *loaded, int phase, double weight, bool apply)
{
    if (!existing || !loaded)
        return 0;
    // A dry run changes nothing, so its score for a pair is computed once.
    if (!apply && phase == MatchThemes && m_mergeCache) {
        const QPair<const QuillItem *, const QuillItem *> key(existing, loaded);
        auto found = m_mergeCache->unitScores.constFind(key);
        if (found == m_mergeCache->unitScores.constEnd())
            found = m_mergeCache->unitScores.insert(key, matchChildren(existing, loaded, phase, 1, false));
        return weight * found.value();
    }
    if (!apply)
        return matchChildren(existing, loaded, phase, weight, false);
    beginEditTree();
    const double score = matchChildren(existing, loaded, phase, weight, true);
    endEditTree(true);
    return score;
}

double QuillData::matchChildren(QuillItem *existing, QuillItem *loaded, int phase, double weight, bool apply)
{
    // The matching nests once per level of matched themes, and a loaded tree
    // can be as deep as a file allows: the nested calls of mergeMatch are
    // frames of an explicit stack, each resumed where it called.
    enum Stage { NextChild, NextCandidate, ScoreCandidate, Chosen, LinksMatched };
    // What the caller does with a frame's score.
    enum Delivery { Dropped, AsBestScore, AsCandidateScore };
    struct Frame
    {
        Frame(QuillItem *e, QuillItem *l, int ph, double w, bool ap, Delivery d, bool c, double sc, bool br)
            : existing(e), loaded(l), phase(ph), weight(w), apply(ap), delivery(d), cached(c), scale(sc),
              bracketed(br), loadedCount(l->childCount())
        {
        }

        QuillItem *existing;
        QuillItem *loaded;
        int phase;
        double weight;
        bool apply;
        Delivery delivery;
        // A dry run scored at weight 1 for the cache; the caller scales it.
        bool cached;
        double scale;
        bool bracketed;
        int loadedCount;
        Stage stage = NextChild;
        QuillItem *child = nullptr;
        QSet<const QuillItem *> used;
        double score = 0;
        QVector<QuillItem *> candidates;
        int index = 0;
        QuillItem *best = nullptr;
        double bestScore = unscored;
    };
    std::vector<Frame> frames;
    const auto push = [&frames](QuillItem *e, QuillItem *l, int ph, double w, bool ap, Delivery delivery,
                                bool cached, double scale, bool bracketed) {
        frames.emplace_back(e, l, ph, w, ap, delivery, cached, scale, bracketed);
    };
    // Hands a score to the frame that asked for it, as mergeMatch would return it.
    const auto deliver = [&frames](Delivery delivery, double value) {
        Frame &caller = frames.back();
        if (delivery == AsBestScore) {
            caller.bestScore = value;
        } else if (delivery == AsCandidateScore) {
            if (value > caller.bestScore) {
                caller.best = caller.candidates.at(caller.index);
                caller.bestScore = value;
            }
            ++caller.index;
        }
    };
    // mergeMatch, called from the frame on top; the caller's stage is set before.
    const auto call = [&](QuillItem *e, QuillItem *l, int ph, double w, bool ap, Delivery delivery) {
        if (!e || !l) {
            deliver(delivery, 0);
        } else if (!ap && ph == MatchThemes && m_mergeCache) {
            const QPair<const QuillItem *, const QuillItem *> key(e, l);
            const auto found = m_mergeCache->unitScores.constFind(key);
            if (found != m_mergeCache->unitScores.constEnd())
                deliver(delivery, w * found.value());
            else
                push(e, l, ph, 1, false, delivery, true, w, false);
        } else {
            if (ap)
                beginEditTree();
            push(e, l, ph, w, ap, delivery, false, 1, ap);
        }
    };

    push(existing, loaded, phase, weight, apply, Dropped, false, 1, false);
    double result = 0;
    while (!frames.empty()) {
        Frame &f = frames.back();
        switch (f.stage) {
        case NextChild: {
            f.child = f.child ? f.child->nextSibling() : f.loaded->firstChild();
            if (!f.child) {
                const Frame done = std::move(f);
                frames.pop_back();
                if (done.bracketed)
                    endEditTree(true);
                double value = done.score;
                if (done.cached) {
                    const QPair<const QuillItem *, const QuillItem *> key(done.existing, done.loaded);
                    m_mergeCache->unitScores.insert(key, value);
                    value *= done.scale;
                }
                if (frames.empty())
                    result = value;
                else
                    deliver(done.delivery, value);
                break;
            }
            QuillItem *child = f.child;
            if (f.phase == MatchThemes && f.apply)
                child->setMergeMatch(nullptr);
            if (f.phase == MatchThemes && child->isLink())
                break;
            f.best = nullptr;
            f.bestScore = unscored;
            const bool wantsCandidates = f.phase == MatchThemes || child->isLink();
            f.candidates = wantsCandidates ? mergeCandidates(f.existing, child, f.loadedCount) : QVector<QuillItem *>();
            f.index = 0;
            f.stage = NextCandidate;
            break;
        }
        case NextCandidate: {
            if (f.index >= f.candidates.size()) {
                f.stage = Chosen;
                break;
            }
            QuillItem *child = f.child;
            QuillItem *candidate = f.candidates.at(f.index);
            if (child->isLink()) {
                // Only in the second phase: the link of the mark matched to the loaded link's mark.
                QuillItem *childMark = findMark(child);
                if (childMark && childMark != child && childMark->mergeMatch()
                    && findMark(candidate) == childMark->mergeMatch()) {
                    child->setMergeMatch(candidate);
                    f.stage = Chosen;
                } else {
                    ++f.index;
                }
                break;
            }
            if (f.used.contains(candidate)) {
                ++f.index;
                break;
            }
            if (!f.best) {
                f.best = candidate;
                ++f.index;
                break;
            }
            // Several candidates: the one whose branch agrees best wins; the earlier keeps a tie.
            f.stage = ScoreCandidate;
            if (isUnscored(f.bestScore))
                call(f.best, child, MatchThemes, f.weight / 10, false, AsBestScore);
            break;
        }
        case ScoreCandidate:
            f.stage = NextCandidate;
            call(f.candidates.at(f.index), f.child, MatchThemes, f.weight / 10, false, AsCandidateScore);
            break;
        case Chosen:
            f.stage = LinksMatched;
            if (f.phase == MatchThemes && f.best) {
                f.used.insert(f.best);
                f.score += isUnscored(f.bestScore) ? f.weight : f.bestScore;
                if (f.apply) {
                    f.child->setMergeMatch(f.best);
                    call(f.best, f.child, MatchThemes, 1, true, Dropped);
                }
            }
            break;
        case LinksMatched:
            f.stage = NextChild;
            if (f.phase == MatchLinks && f.child->mergeMatch())
                call(f.child->mergeMatch(), f.child, MatchLinks, 1, true, Dropped);
            break;
        }
    }
    return result;
}

void QuillData::mergeChildren(QuillItem *existing, QuillItem *loaded)
{
    if (!existing || !loaded)
        return;
    // One frame per matched level, as deep as the loaded tree goes.
    struct Frame
    {
        QuillItem *existing;
        QuillItem *next;
    };
    std::vector<Frame> frames;
    beginEditTree();
    frames.push_back(Frame{existing, loaded->firstChild()});
    while (!frames.empty()) {
        QuillItem *child = frames.back().next;
        if (!child) {
            frames.pop_back();
            endEditTree(true);
            continue;
        }
        frames.back().next = child->nextSibling();
        if (QuillItem *match = child->mergeMatch()) {
            if (!child->isLink()) {
                beginEditTree();
                frames.push_back(Frame{match, child->firstChild()});
            }
        } else if (takeItemAndInsertItem(child, frames.back().existing)) {
            repointMergedLinks(child);
        }
    }
}

void QuillData::repointMergedLinks(QuillItem *branch)
{
    // Every link of the moved branch, not only its top: a matched mark stays
    // behind and is deleted with its links, so its links must follow the match.
    for (QuillItem *node = branch; node; node = node->nextInBranch(branch)) {
        if (!node->isLink())
            continue;
        QuillItem *mark = findMark(node);
        QuillItem *match = mark && mark != node ? mark->mergeMatch() : nullptr;
        const int number = match ? match->getMarkLinkId() : 0;
        if (number > 0)
            m_storage.changeLinkId(node->getMarkLinkId(), m_undoRedo, node, -number);
    }
}
