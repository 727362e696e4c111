/*
 * Shows where an operation applies, in names, texts or both, and over which range of themes, and
 * translates between the buttons and a MultipleSelection value. setState writes such a value into
 * the buttons and state reads one back; the buttons themselves are the only storage. The
 * constructor goes through setState too, so the widget starts from the default selection.
 */
#include "multipleselection.h"

#include "qmr.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The boxes of the widget stand close together.
const int buttonSpacing = 1;

// The parent matters for radio buttons: Qt makes those with the same parent exclude each other,
// which is why the three ranges are made inside m_of.
template <typename Button>
Button *button(QWidget *parent, const QString &text, const char *name, const QString &toolTip)
{
    auto *made = new Button(text, parent);
    made->setObjectName(QLatin1String(name));
    made->setToolTip(toolTip);
    return made;
}

} // namespace

MultipleSelectionWidget::MultipleSelectionWidget(QWidget *parent, const char *objectName)
    : QGroupBox(tr("in"), parent)
    , m_inName(button<QCheckBox>(this, tr("&Name"), "inName", tr("In names")))
    , m_inText(button<QCheckBox>(this, tr("Te&xt"), "inText", tr("In Descriptions")))
    , m_of(new QGroupBox(tr("of"), this))
    , m_ofTheme(button<QRadioButton>(m_of, tr("&Theme"), "ofTheme", tr("In the current theme")))
    , m_ofThemeWithSubthemes(button<QRadioButton>(m_of, tr("Theme + &Subthemes"), "ofThemeWithSubthemes",
                                                  tr("In the current theme with all subthemes")))
    , m_ofAllThemes(button<QRadioButton>(m_of, tr("&All Themes"), "ofAllThemes", tr("In all themes")))
{
    if (objectName)
        setObjectName(QLatin1String(objectName));
    setToolTip(tr("Part when search"));
    m_of->setObjectName(QStringLiteral("of"));
    m_of->setToolTip(tr("Theme diapason for search"));

    auto *ofLayout = new QVBoxLayout(m_of);
    ofLayout->setSpacing(buttonSpacing);
    ofLayout->addWidget(m_ofTheme);
    ofLayout->addWidget(m_ofThemeWithSubthemes);
    ofLayout->addWidget(m_ofAllThemes);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(buttonSpacing);
    layout->addWidget(m_inName);
    layout->addWidget(m_inText);
    layout->addWidget(m_of);
    layout->addStretch();

    setState(MultipleSelection());
    // Measured once all captions are in the layout, so translated ones fit; the height stays free
    // and the stretch takes the surplus.
    setFixedWidth(minimumSizeHint().width());
}

// AllThemes is also the answer when no range button is checked. Both check boxes may be off, and
// that is returned as it is.
MultipleSelection MultipleSelectionWidget::state() const
{
    int range = MultipleSelection::AllThemes;
    if (m_ofTheme->isChecked())
        range = MultipleSelection::Theme;
    else if (m_ofThemeWithSubthemes->isChecked())
        range = MultipleSelection::ThemeWithSubthemes;
    return MultipleSelection(m_inName->isChecked(), m_inText->isChecked(), range);
}

void MultipleSelectionWidget::setState(const MultipleSelection &selection)
{
    m_inName->setChecked(selection.inName);
    m_inText->setChecked(selection.inText);
    // Checking one button unchecks its siblings, so nothing is cleared first. An unknown range is
    // reported and leaves the range buttons as they were, though the check boxes are already set.
    switch (selection.range) {
    case MultipleSelection::Theme:
        m_ofTheme->setChecked(true);
        break;
    case MultipleSelection::ThemeWithSubthemes:
        m_ofThemeWithSubthemes->setChecked(true);
        break;
    case MultipleSelection::AllThemes:
        m_ofAllThemes->setChecked(true);
        break;
    default:
        assertReport(false, 21001, QStringLiteral("setState"));
        break;
    }
}

void MultipleSelectionWidget::installEventFilters(QObject *filter)
{
    // A Qt event filter sees only the events of the object it is installed on, so each child needs
    // it separately. The casts give the list one element type.
    for (QWidget *widget : {static_cast<QWidget *>(m_inName), static_cast<QWidget *>(m_inText),
                            static_cast<QWidget *>(m_of), static_cast<QWidget *>(m_ofTheme),
                            static_cast<QWidget *>(m_ofThemeWithSubthemes), static_cast<QWidget *>(m_ofAllThemes)})
        widget->installEventFilter(filter);
}
