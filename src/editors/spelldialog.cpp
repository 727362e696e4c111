/*
 * Shows a text in a spelling editor inside a window of its own and remembers where that window
 * was. The constructor builds the editor through its wrapper and then restores the stored
 * placement, and each hiding stores it again. setSpellText can then fill the editor and start the
 * check.
 */
#include "spelldialog.h"

#include "correctedrichtextedit.h"
#include "myregistry.h"
#include "qmyboxlayout.h"
#include "texteditwrapper.h"
#include "textutils.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

const QLatin1String positionKey("Geometry/SpellDialogPos");
const QLatin1String sizeKey("Geometry/SpellDialogSize");
const QLatin1String noPosition("-1,-1");
const QLatin1String noSize("0,0");
const QSize smallestEditor(50, 50);

// A position stored on a screen that is gone would put the window where nobody sees it.
bool isOnAScreen(const QPoint &point)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        // Only the given point, the window's top left corner, is tested. Negative coordinates can
        // pass, as on a screen left of the main one.
        if (screen->availableGeometry().contains(point))
            return true;
    }
    return false;
}

} // namespace

SpellDialog::SpellDialog(CorrectedRichTextEdit *opener)
    : Dialog(nullptr, nullptr, false)
{
    Q_UNUSED(opener)
    auto *layout = new QMyHBoxLayout(false);
    setLayout(layout);
    m_wrapper = std::make_unique<SpellTextEditWrapper>(this, "Spell");
    m_wrapper->setText(QString(), true);
    layout->addWidget(m_wrapper->widget());
    readPlacement();
}

SpellDialog::~SpellDialog() = default;

CorrectedRichTextEdit *SpellDialog::editor() const
{
    return m_wrapper->editor();
}

// The text goes through a temporary editor first, so that menuClearFormat works on a copy and the
// wrapper receives only the result. The check starts last, once the text is in place.
void SpellDialog::setSpellText(const QString &html)
{
    CorrectedRichTextEdit scratch(html, nullptr);
    scratch.menuClearFormat();
    m_wrapper->setText(scratch.text(), true);
    m_wrapper->spellAllWords();
}

// This minimum lasts until the dialog itself gets the focus, when focusInEvent sets it to 50 by
// 50.
void SpellDialog::setEditorMinimumSize(int width, int height)
{
    if (QWidget *page = m_wrapper->widget())
        page->setMinimumSize(width, height);
}

void SpellDialog::readPlacement()
{
    MyRegistry registry;
    const QPoint position = pointFromText(registry.value(positionKey, noPosition).toString());
    // The pair -1,-1 stands for no stored position. Position and size are judged separately, so a
    // size is still restored when the position is refused.
    if (position != QPoint(-1, -1) && isOnAScreen(position))
        move(position);
    const QSize size = sizeFromText(registry.value(sizeKey, noSize).toString());
    if (size.width() > 0 && size.height() > 0)
        resize(size);
}

void SpellDialog::writePlacement()
{
    MyRegistry registry;
    // pos() includes the window frame, as move() does, while width and height leave it out, as
    // resize() does, so the placement does not drift from one showing to the next.
    registry.setValue(positionKey, pointToText(pos().x(), pos().y()));
    registry.setValue(sizeKey, sizeToText(width(), height()));
}

void SpellDialog::focusInEvent(QFocusEvent *event)
{
    // From now on the window can be made smaller than the editor it came from.
    QWidget *page = m_wrapper->widget();
    if (page && page->minimumSize() != smallestEditor)
        page->setMinimumSize(smallestEditor);
    Dialog::focusInEvent(event);
}

void SpellDialog::showEvent(QShowEvent *event)
{
    Dialog::showEvent(event);
}

// Closing a visible window hides it too, so the placement is also stored then.
void SpellDialog::hideEvent(QHideEvent *event)
{
    writePlacement();
    Dialog::hideEvent(event);
}
