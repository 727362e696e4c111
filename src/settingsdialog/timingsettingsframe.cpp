/*
 * Edits the three texts for start, pause and stop, each in its own editor on a stack, with a combo
 * box choosing the one in view. The settings keep the texts escaped: loadPage unescapes them into
 * the editors and storePage escapes them again. All three editors are loaded and stored together,
 * whichever is shown.
 */
#include "timingsettingsframe.h"

#include "correctedtextedit.h"
#include "qmyboxlayout.h"
#include "settings.h"
#include "stringtree.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>

namespace {

const int editorMinimumHeight = 40;
// The order start, pause, stop must be the same here, in the combo box, in the tool tips and so in
// m_editors, because one index is used for all of them.
const int textSettings[TimingSettingsFrame::TextCount] = {sidtmStartString, sidtmPauseString, sidtmStopString};

} // namespace

TimingSettingsFrame::TimingSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                                         const char *objectName, Qt::WindowFlags flags)
    : SettingsFrame(settings, title, parent, objectName, flags)
    , m_choice(new QComboBox(this))
    , m_stack(new QStackedWidget(this))
{
    m_choice->addItems({tr("Start string"), tr("Pause string"), tr("Stop string")});
    const QString toolTips[TextCount] = {
        tr("It write this string to timing theme when \"Start\" pressed. %1 is time of start"),
        tr("It write this string to timing theme when \"Pause\" pressed. %1 is time of start/continue, %2 is time "
           "of pause"),
        tr("It write this string to timing theme when \"Stop\" pressed. %1 is time of stop."),
    };
    for (const QString &toolTip : toolTips) {
        // The page as parent, so that the editor finds its window above it.
        auto *editor = new CorrectedTextEdit(this);
        editor->setSettings(settings);
        editor->setMinimumHeight(editorMinimumHeight);
        editor->setToolTip(toolTip);
        m_editors.append(editor);
        m_stack->addWidget(editor);
    }
    // Only the user's choice switches the editor; a reload keeps the one shown.
    connectAssert(bool(connect(m_choice, QOverload<int>::of(&QComboBox::activated), m_stack,
                               &QStackedWidget::setCurrentIndex)),
                  3027, "TimingSettingsFrame::TimingSettingsFrame");

    auto *layout = new QMyVBoxLayout;
    layout->addWidget(createHeading());
    layout->addWidget(m_choice);
    layout->addWidget(m_stack, 1);
    layout->addLayout(createResetRow());
    setLayout(layout);
}

void TimingSettingsFrame::loadPage(int source)
{
    for (int i = 0; i < TextCount; ++i) {
        // Set anew in each round, so that every text is read from its beginning.
        int pos = 0;
        int errorPos = -1;
        m_editors.at(i)->setText(unescapeString(textSetting(textSettings[i], source), pos, errorPos), false);
    }
}

void TimingSettingsFrame::storePage(bool asDefault, bool)
{
    // Each constant picks both the setting and its editor, so the pairing does not depend on the
    // order of this loop. storeSValue compares the escaped text, the form in which the setting is
    // kept.
    for (const int text : {StopText, StartText, PauseText})
        storeSValue(textSettings[text], escapeString(m_editors.at(text)->text(), false), asDefault);
}
