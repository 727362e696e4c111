#pragma once

// Where a search or a plug-in run looks: in names, in texts, and in which
// themes. The find dialog and the plug-ins dialog share the record and its
// editor.

#include <QGroupBox>

class QCheckBox;
class QRadioButton;

class MultipleSelection
{
public:
    // The theme, the theme with all its subthemes, all themes.
    enum Range { Theme = 1, ThemeWithSubthemes = 2, AllThemes = 3 };

    explicit MultipleSelection(bool inName = false, bool inText = true, int range = ThemeWithSubthemes)
        : inName(inName)
        , inText(inText)
        , range(range)
    {
    }
    bool operator==(const MultipleSelection &other) const
    {
        return inName == other.inName && inText == other.inText && range == other.range;
    }
    bool operator!=(const MultipleSelection &other) const { return !(*this == other); }

    bool inName;
    bool inText;
    int range;
};

class MultipleSelectionWidget : public QGroupBox
{
    Q_OBJECT
public:
    MultipleSelectionWidget(QWidget *parent, const char *objectName);

    MultipleSelection state() const;
    // A range outside 1..3 leaves the range buttons as they are.
    void setState(const MultipleSelection &selection);
    void installEventFilters(QObject *filter);

private:
    QCheckBox *m_inName;
    QCheckBox *m_inText;
    QGroupBox *m_of;
    QRadioButton *m_ofTheme;
    QRadioButton *m_ofThemeWithSubthemes;
    QRadioButton *m_ofAllThemes;
};
