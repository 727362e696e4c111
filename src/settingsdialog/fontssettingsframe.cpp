/*
 * Shows a sample for each configurable font and lets the user change the one in view. The samples
 * themselves hold the pending fonts: loadPage sets them, setFontPressed changes the visible one,
 * and storePage reads them back. One index, the Sample enumerator, ties together the choice box,
 * the stack page, the sample widget and the setting.
 */
#include "fontssettingsframe.h"

#include "keyaction.h"
#include "qmyboxlayout.h"
#include "settings.h"
#include "settingsdialogservices.h"
#include "textutils.h"

#include <QComboBox>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const int sampleWidth = 120;
const int sampleHeight = 60;
const int selectIconSide = 32;

// The setting whose font each sample holds, by sample index.
const int sampleSettings[FontsSettingsFrame::SampleCount] = {sidFontSystemData, sidFontTreeWidgetData,
                                                             sidFontMainEditWidgetData, sidFontLeafWindowData};

// Made without a parent; the stack takes ownership when the constructor adds it. The same holds
// for treeSample.
QTextEdit *textSample(const QString &text)
{
    auto *edit = new QTextEdit;
    edit->setReadOnly(true);
    edit->setPlainText(text);
    return edit;
}

QTreeWidget *treeSample(const QString &rootName, const QString &childName)
{
    auto *tree = new QTreeWidget;
    tree->setRootIsDecorated(false);
    tree->setHeaderHidden(true);
    // Passing the tree as parent inserts the item at once, which setExpanded needs: it has no
    // effect on an item outside a tree. Expanding shows the child, so the sample has two lines of
    // text.
    auto *root = new QTreeWidgetItem(tree, QStringList{rootName});
    new QTreeWidgetItem(root, QStringList{childName});
    root->setExpanded(true);
    return tree;
}

} // namespace

FontsSettingsFrame::FontsSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                                       const char *objectName, Qt::WindowFlags flags)
    : SettingsFrame(settings, title, parent, objectName, flags)
    , m_choice(new QComboBox(this))
    , m_select(createToolButton(QStringLiteral(":/SelectFont"), 2, selectIconSide))
    , m_stack(new QStackedWidget)
{
    // These entries, the samples below and sampleSettings must all follow the order of the Sample
    // enum. Picking "Text", index 2, shows stack page 2, whose font belongs to
    // sidFontMainEditWidgetData.
    m_choice->addItems({tr("System"), tr("Tree"), tr("Text"), tr("Leaves")});
    m_samples = {textSample(tr("System text")), treeSample(tr("Root"), tr("Theme")), textSample(tr("Text of theme")),
                 textSample(tr("Leaf text"))};
    const QSize minimum(scaledSide(sampleWidth), scaledSide(sampleHeight));
    for (QWidget *sample : qAsConst(m_samples)) {
        sample->setMinimumSize(minimum);
        m_stack->addWidget(sample);
    }

    bindCommand(m_select, "SettingsSelectFont", kacSettingsFonts, tr("Set font..."), this,
                &FontsSettingsFrame::setFontPressed, 3005, 6067, "SettingsDialog002");
    // The index goes to the stack unchanged, with no slot of this class in between.
    connectAssert(bool(connect(m_choice, QOverload<int>::of(&QComboBox::currentIndexChanged), m_stack,
                               &QStackedWidget::setCurrentIndex)),
                  3006, "SettingsDialog003");

    auto *group = new QGroupBox(tr("Sample"), this);
    auto *groupLayout = new QMyVBoxLayout;
    groupLayout->addWidget(m_stack);
    group->setLayout(groupLayout);

    auto *rows = new QMyVBoxLayout(true);
    auto *choice = new QMyHBoxLayout(true);
    choice->addWidget(m_choice);
    choice->addWidget(m_select);
    rows->addLayout(choice);
    rows->addWidget(group);
    createPageLayout(rows);
}

void FontsSettingsFrame::loadPage(int source)
{
    for (int i = 0; i < SampleCount; ++i)
        m_samples.at(i)->setFont(fontFromString(textSetting(sampleSettings[i], source)));
}

void FontsSettingsFrame::storePage(bool asDefault, bool)
{
    for (const int sample : {LeafSample, TextSample, TreeSample, SystemSample})
        storeSValue(sampleSettings[sample], fontToString(m_samples.at(sample)->font()), asDefault);
    // Done after the loop, when every sample's font has already been read and handed over for
    // storing.
    settingsDialogServices()->applySystemFont(m_samples.at(SystemSample)->font());
}

void FontsSettingsFrame::setFontPressed()
{
    // The visible page decides which font is edited, so no index is needed. The new font stays in
    // the sample alone until storePage runs.
    QWidget *shown = m_stack->currentWidget();
    bool ok = false;
    const QFont chosen = settingsChooser()->chooseFont(shown->font(), this, &ok);
    if (ok)
        shown->setFont(chosen);
}
