/*
 * Gives each toolbar state in a list an area, a line and a position, from the numbers it has or
 * else from its geometry. Three passes work on the same list, and their order matters. The first
 * sorts, because the second walks the list once and compares a toolbar's edge with the one before
 * it. The second assigns areas and moves states behind others of their area. The last counts lines
 * and positions afresh along the final order.
 */
#include "toolbarstates.h"

#include <QHash>

#include <algorithm>

namespace {

const int leftArea = 1;
const int rightArea = 2;
const int topArea = 4;
const int bottomArea = 8;
const int horizontal = 1;
const int vertical = 2;
// How far beyond the toolbars before it a toolbar must lie to belong to the
// opposite side of the window.
const int horizontalGap = 50;
const int verticalGap = 220;

bool isPlaced(const ToolBarState &state)
{
    // One negative number is enough to make a state unplaced, whatever the other says.
    return state.line >= 0 && state.position >= 0;
}

int orientationOf(const ToolBarState &state)
{
    // Any value other than vertical, 0 included, counts as horizontal.
    return state.orientation == vertical ? vertical : horizontal;
}

int edgeOf(const ToolBarState &state)
{
    // The coordinate across the toolbar's length: toolbars in one row share their top, those in
    // one column their left.
    return orientationOf(state) == vertical ? state.geometry.left() : state.geometry.top();
}

int knownArea(int area)
{
    return area == leftArea || area == rightArea || area == topArea || area == bottomArea ? area : topArea;
}

// The order of first occurrence of a key along the list.
template<typename Key>
QHash<Key, int> firstOccurrence(const QList<ToolBarState> &states, Key (*keyOf)(const ToolBarState &))
{
    // The size before an insertion is the next free rank: areas 4, 1, 4, 8 give 4 rank 0, 1 rank 1
    // and 8 rank 2.
    QHash<Key, int> order;
    for (const ToolBarState &state : states) {
        const Key key = keyOf(state);
        if (!order.contains(key))
            order.insert(key, order.size());
    }
    return order;
}

int areaKey(const ToolBarState &state)
{
    return state.area;
}

void orderStates(QList<ToolBarState> &states)
{
    const bool allPlaced = std::all_of(states.cbegin(), states.cend(), isPlaced);
    if (allPlaced) {
        // The area decides here and overwrites the stored orientation, so that placeStates(),
        // which compares orientations, finds the two in agreement.
        for (ToolBarState &state : states)
            state.orientation = state.area == leftArea || state.area == rightArea ? vertical : horizontal;
        const QHash<int, int> areaOrder = firstOccurrence<int>(states, areaKey);
        // Areas stay in the order in which they first appeared. The sort is stable, so states with
        // equal area, line and position keep their order.
        std::stable_sort(states.begin(), states.end(), [&areaOrder](const ToolBarState &a, const ToolBarState &b) {
            const int areaA = areaOrder.value(a.area);
            const int areaB = areaOrder.value(b.area);
            if (areaA != areaB)
                return areaA < areaB;
            if (a.line != b.line)
                return a.line < b.line;
            return a.position < b.position;
        });
        return;
    }
    // Placed states keep their places; the unplaced ones with a geometry
    // take the places of the unplaced, grouped by orientation and sorted by edge.
    QList<ToolBarState> unplaced;
    // Indexes into kept, not into states, since a state with neither a place nor a valid geometry
    // is dropped. A placed state followed by unplaced ones with tops 60 and 10 gives the free
    // places 1 and 2, which then take the tops 10 and 60.
    QList<int> freePlaces;
    QList<ToolBarState> kept;
    for (const ToolBarState &state : states) {
        if (isPlaced(state)) {
            kept.append(state);
        } else if (state.geometry.isValid()) {
            freePlaces.append(kept.size());
            kept.append(state);
            unplaced.append(state);
        }
    }
    // The orientation met first among the unplaced states forms the first group.
    const QHash<int, int> orientationOrder = firstOccurrence<int>(unplaced, orientationOf);
    std::stable_sort(unplaced.begin(), unplaced.end(),
                     [&orientationOrder](const ToolBarState &a, const ToolBarState &b) {
                         const int groupA = orientationOrder.value(orientationOf(a));
                         const int groupB = orientationOrder.value(orientationOf(b));
                         if (groupA != groupB)
                             return groupA < groupB;
                         return edgeOf(a) < edgeOf(b);
                     });
    for (int i = 0; i < freePlaces.size(); ++i)
        kept[freePlaces.at(i)] = unplaced.at(i);
    states = kept;
}

// The run of states with negative lines that ends just before end is shifted
// so that the last of them is on line 0.
void shiftNegativeLines(QList<ToolBarState> &states, int end)
{
    int first = end;
    while (first > 0 && states.at(first - 1).line < 0)
        --first;
    // Also leaves when end is 0, so the read of end - 1 below has a valid index even for an empty
    // list.
    if (first == end)
        return;
    const int shift = -states.at(end - 1).line;
    for (int i = first; i < end; ++i)
        states[i].line += shift;
}

// Moves the state at index behind the last state before it in its area (or
// to the front) and returns that state's index, or -1 when there is none.
int moveBehindItsArea(QList<ToolBarState> &states, int index)
{
    const int area = states.at(index).area;
    int last = -1;
    for (int i = index - 1; i >= 0; --i) {
        if (states.at(i).area == area) {
            last = i;
            break;
        }
    }
    // The target is never behind index, so a caller walking forward does not skip a state or meet
    // one twice. For areas 4, 1, 4 and index 2, last is 0 and the order becomes 4, 4, 1.
    states.move(index, last + 1);
    return last;
}

void placeStates(QList<ToolBarState> &states)
{
    int orientation = horizontal;
    int currentArea = topArea;
    int runArea = topArea;
    int lineCounter = 0;
    int positionCounter = 0;
    int previousEdge = -1;
    // True at the start, so that the first unplaced state sets up a run below without shifting
    // lines before it.
    bool wentOpposite = true;
    QHash<int, bool> used;
    for (int i = 0; i < states.size(); ++i) {
        ToolBarState &state = states[i];
        if (isPlaced(state)) {
            if (orientationOf(state) != orientation) {
                state.line = 0;
                state.position = 0;
                state.area = knownArea(state.area);
                used.insert(state.area, true);
                lineCounter = 0;
                positionCounter = 0;
                orientation = orientationOf(state);
                currentArea = state.area;
            } else if (!used.value(state.area)) {
                state.line = 0;
                state.position = 0;
                lineCounter = 0;
                positionCounter = 0;
                used.insert(state.area, true);
                currentArea = state.area;
            } else if (state.area == currentArea) {
                if (state.line == lineCounter) {
                    state.position = ++positionCounter;
                } else {
                    state.line = ++lineCounter;
                    state.position = positionCounter = 0;
                }
            } else {
                // The state returns to an area used earlier. It copies line and position of the
                // state it is put behind, and renumberStates() later gives the two different
                // numbers.
                const int last = moveBehindItsArea(states, i);
                ToolBarState &moved = states[last + 1];
                moved.line = last >= 0 ? states.at(last).line : 0;
                moved.position = last >= 0 ? states.at(last).position : 0;
            }
            continue;
        }
        const int edge = edgeOf(state);
        if (orientationOf(state) != orientation || wentOpposite) {
            if (!wentOpposite)
                shiftNegativeLines(states, i);
            previousEdge = -1;
            lineCounter = -1;
            positionCounter = -1;
            orientation = orientationOf(state);
            runArea = orientation == horizontal ? topArea : leftArea;
        }
        const int gap = orientation == horizontal ? horizontalGap : verticalGap;
        // At the start of a run previousEdge is -1, so a horizontal toolbar with top 49 stays in
        // the top area and one with top 50 goes to the bottom. For vertical toolbars the same
        // border lies between left 219 and 220.
        if (edge > previousEdge + gap) {
            state.area = orientation == horizontal ? bottomArea : rightArea;
            positionCounter = -1;
            lineCounter = 0;
            wentOpposite = true;
        } else {
            state.area = runArea;
            wentOpposite = false;
        }
        const bool newLine = edge != previousEdge;
        previousEdge = edge;
        ++positionCounter;
        if (newLine) {
            lineCounter += state.area == topArea || state.area == leftArea ? 1 : -1;
            positionCounter = 0;
        }
        if (!used.value(state.area)) {
            state.line = 0;
            state.position = 0;
            lineCounter = 0;
            used.insert(state.area, true);
            wentOpposite = false;
        } else {
            const int line = lineCounter;
            const int position = positionCounter;
            const bool opposite = wentOpposite;
            const int last = moveBehindItsArea(states, i);
            // Looked up at its new index, as the move may have put another state where the loop
            // stands.
            ToolBarState &moved = states[last + 1];
            moved.line = opposite && last >= 0 ? states.at(last).line + 1 : line;
            moved.position = position;
            wentOpposite = false;
        }
    }
    // Inside the loop a run is shifted only when a change of orientation ends it, so the last one
    // is still open here.
    shiftNegativeLines(states, states.size());
}

void renumberStates(QList<ToolBarState> &states)
{
    int lineCounter = 0;
    int positionCounter = 0;
    for (int i = 0; i < states.size(); ++i) {
        ToolBarState &state = states[i];
        // Counting starts over wherever the area differs from that of the state before, so only
        // neighbours in the list are counted together.
        if (i == 0 || state.area != states.at(i - 1).area) {
            state.line = 0;
            state.position = 0;
            lineCounter = 0;
            positionCounter = 0;
        } else if (state.line == lineCounter) {
            state.position = ++positionCounter;
        } else {
            state.line = ++lineCounter;
            state.position = positionCounter = 0;
        }
    }
}

} // namespace

void arrangeToolBarStates(QList<ToolBarState> &states)
{
    orderStates(states);
    placeStates(states);
    renumberStates(states);
}
