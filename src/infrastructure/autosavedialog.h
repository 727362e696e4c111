#pragma once

#include <QLabel>

// The red notice a main window shows over itself while an autosave writes.
class AutosaveDialog : public QLabel
{
    Q_OBJECT
public:
    explicit AutosaveDialog(QWidget *parent = nullptr);
};
