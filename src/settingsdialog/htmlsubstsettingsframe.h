#pragma once

#include "settingsframe.h"
#include "tabletablebase.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The substitution pairs: always the two columns "From" and "To".
class HTMLSubstTable : public BaseTable
{
    Q_OBJECT
public:
    explicit HTMLSubstTable(QWidget *parent = nullptr);

public slots:
    void addColumn() override {}
    void addColumnBefore() override {}
    void addColumnAfter() override {}
    void removeColumn() override {}
    // A substitution may well stand for a TAB or a line feed: the cells keep
    // what they hold, unlike those of a table theme, whose rows TABs join.
    void normalizeCell(int, int) override {}
};

// Page "HTML": the symbol substitutions of texts turned into HTML and the
// charset meta line of HTML exports.
class HTMLSubstSettingsFrame : public SettingsFrame
{
    Q_OBJECT
public:
    HTMLSubstSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                           const char *objectName = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void loadPage(int source) override;
    void storePage(bool asDefault, bool facePass) override;
    // Every From cell holds text, and a charset named here is one Qt knows:
    // the name is written into the meta line of exported HTML.
    bool checkPage() override;

    // True for the name, in any case, of a character set Qt has.
    static bool isKnownCharsetName(const QString &name);
    // The list text of the table's rows, as the setting keeps it.
    QString substitutionListText() const;

    HTMLSubstTable *table() const { return m_table; }
    QCheckBox *addCharsetBox() const { return m_addCharset; }
    QRadioButton *dataCharsetButton() const { return m_useDataCharset; }
    QRadioButton *setCharsetButton() const { return m_setCharset; }
    QLineEdit *charsetEdit() const { return m_charset; }

public slots:
    void setEnabledWhenAddCharset(int state);
    void setDisabledEditCharset(bool checked);

private:
    void reportPageError(const QString &text);

    HTMLSubstTable *m_table;
    QCheckBox *m_addCharset;
    QRadioButton *m_useDataCharset;
    QRadioButton *m_setCharset;
    QButtonGroup *m_charsetChoice;
    QLineEdit *m_charset;
};
