#pragma once

#include "settingsframe.h"

#include <QVector>

class CorrectedRichTextEdit;
class KeyAction;
class KeySequenceEditor;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Page "Keys": every registered command with its key sequences, grouped as
// the registry groups them. The tree is the page's working copy; the
// registry takes the keys shown when the page is stored.
class KeySettinsFrame : public SettingsFrame
{
    Q_OBJECT
public:
    enum Column { CommandColumn, DescriptionColumn, KeysColumn };
    static constexpr int fieldCount = 3;

    KeySettinsFrame(Settings *settings, const QString &title, QWidget *parent, const char *objectName = nullptr,
                    Qt::WindowFlags flags = Qt::WindowFlags());

    void loadPage(int source) override;
    void storePage(bool asDefault, bool facePass) override;

    QTreeWidget *tree() const { return m_tree; }
    KeySequenceEditor *field(int index) const { return m_fields.value(index); }
    QPushButton *setButton() const { return m_set; }
    QPushButton *resetButton() const { return m_reset; }
    CorrectedRichTextEdit *messageArea() const { return m_message; }
    // The row of a command by its storage key ("<Context>_<Name>"), or null.
    QTreeWidgetItem *commandRow(const QString &storageKey) const;

public slots:
    void changeAction();
    void using1(bool used);
    void using2(bool used);
    void applyKeys();
    void resKeys();
    void saveState();

private:
    KeyAction *commandOf(const QTreeWidgetItem *row) const;
    void fieldChanged(int index);
    // What a change of field index does: the conflict message, and the next field.
    void fieldUsed(int index, bool used);
    void fillFields(const QTreeWidgetItem *row);
    void showMessage(const QString &text);

    QTreeWidget *m_tree;
    QVector<KeySequenceEditor *> m_fields;
    QPushButton *m_set;
    QPushButton *m_reset;
    CorrectedRichTextEdit *m_message;
    bool m_filling = false;
};
