#pragma once

#include <QLabel>

// A small valid/invalid mark beside an input field.
class PixmapedLabel : public QLabel
{
    Q_OBJECT
public:
    PixmapedLabel();

    void setState(bool ok);
    bool state() const { return m_state; }

private:
    bool m_state = false;
};
