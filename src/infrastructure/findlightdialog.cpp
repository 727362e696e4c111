/*
 * Shows a find row and a replace row and turns button presses and shortcuts into the signals find
 * and replace; it searches nothing itself. Whoever connects to the signals reads the texts back
 * through findText and replaceText. The buttons, the two actions and an F4 pressed in a combo box
 * all end in the slots onFind and onReplace, and m_replaceMode decides whether a replace gets
 * through.
 */
#include "findlightdialog.h"

#include "applicationservices.h"

#include "keyaction.h"
#include "qmr.h"
#include "qmraction.h"
#include "qmyboxlayout.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

namespace {

const int minimumComboWidth = 150;
const char *const connectLabel = "FindLightDialog";
// The values index lightFindRows, so both lists must keep the same order.
enum LightFindRow { findNextRow, replaceCurrentRow };
const KeyActionRow lightFindRows[] = {
    {"FindNext", QT_TRANSLATE_NOOP("FindLightDialog", "Find next"), kacGlobal, kagSearch, "F3"},
    {"ReplaceCurrent", QT_TRANSLATE_NOOP("FindLightDialog", "Replace current"), kacGlobal, kagSearch, "F4"},
};

QComboBox *editableCombo()
{
    auto *combo = new QComboBox;
    combo->setEditable(true);
    combo->setMinimumWidth(minimumComboWidth);
    return combo;
}

} // namespace

FindLightDialog::FindLightDialog(QWidget *parent)
    : Dialog(parent, nullptr, false)
    , m_findCombo(editableCombo())
    , m_replaceCombo(editableCombo())
    , m_findButton(new QPushButton(tr("Find")))
    , m_replaceButton(new QPushButton(tr("Replace")))
{
    auto *layout = new QMyVBoxLayout;
    layout->addLayout(tightRow({m_findCombo, m_findButton}));
    layout->addLayout(tightRow({m_replaceCombo, m_replaceButton}));
    setLayout(layout);

    m_findCombo->installEventFilter(this);
    m_replaceCombo->installEventFilter(this);

    connectAssert(bool(connect(m_findButton, &QPushButton::released, this, &FindLightDialog::onFind)), 99012,
                  connectLabel);
    connectAssert(bool(connect(m_replaceButton, &QPushButton::released, this, &FindLightDialog::onReplace)), 99013,
                  connectLabel);

    // The action names come from the table that registerFindLightKeyActions registers, so the two
    // cannot drift apart.
    QAction *findNext = createAction(this, QLatin1String(lightFindRows[findNextRow].name), kacGlobal);
    connect(findNext, &QAction::triggered, this, &FindLightDialog::onFind);
    addAction(findNext);
    QAction *replaceCurrent = createAction(this, QLatin1String(lightFindRows[replaceCurrentRow].name), kacGlobal);
    connectAssert(bool(connect(replaceCurrent, &QAction::triggered, this, &FindLightDialog::onReplace)), 99014,
                  connectLabel);
    addAction(replaceCurrent);

    // Hides the replace row before the size is taken, so that it does not count in the first size
    // hint.
    setReplaceMode(false);
    resize(minimumSizeHint());
}

FindLightDialog::~FindLightDialog()
{
    deleteWidgetActions(this);
}

void FindLightDialog::setReplaceMode(bool replace)
{
    // The default button follows the mode, since the replace button is hidden in find mode.
    m_replaceMode = replace;
    m_replaceCombo->setVisible(replace);
    m_replaceButton->setVisible(replace);
    setWindowTitle(replace ? tr("Light replace") : tr("Light find"));
    m_findButton->setDefault(!replace);
    m_replaceButton->setDefault(replace);
}

QString FindLightDialog::findText() const
{
    return m_findCombo->currentText();
}

QString FindLightDialog::replaceText() const
{
    return m_replaceCombo->currentText();
}

void FindLightDialog::onFind()
{
    emit find();
}

void FindLightDialog::onReplace()
{
    // The replace action and F4 arrive here even while the replace row is hidden; the check keeps
    // them from sending a replace in find mode.
    if (m_replaceMode)
        emit replace();
}

void FindLightDialog::showEvent(QShowEvent *event)
{
    // The hint depends on whether the replace row is visible, so the size is taken anew at each
    // showing.
    resize(minimumSizeHint());
    (m_replaceMode ? m_replaceCombo : m_findCombo)->setFocus();
    Dialog::showEvent(event);
    activateWindow();
}

bool FindLightDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_findCombo || watched == m_replaceCombo)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // QComboBox opens its list on a plain F4, so the key is taken before it gets there. In
        // find mode it is swallowed too, though onReplace then does nothing.
        if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
            onReplace();
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}

FindLightDialog *mainFindLightDialog()
{
    ApplicationServices *services = applicationServices();
    return services ? services->mainFindLightDialog() : nullptr;
}

void registerFindLightKeyActions()
{
    registerKeyActionRows("FindLightDialog", lightFindRows);
}
